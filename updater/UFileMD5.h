#pragma once
// The updater's file digest: compares an installed file with the checksum of its update-list entry.

#include <QString>
#include <string>

// The MD5 of the file's bytes as 32 lower-case hex digits; empty when the file does not exist or cannot be read.
std::string GetFileMD5(const QString& FileName);
