#pragma once
// Hand-made bytes of the files the updater reads: property records laid out field by field in their record
// order, written here without the code under test.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <string>

namespace TestRecords {

QByteArray Int32(int32_t Value);
QByteArray Text(const std::string& Value);

// Distribution.dst: the 51 properties in record order (missing texts empty, missing integers 0), then two
// picture counts of 0.
QByteArray Distribution(const std::map<std::string, std::string>& Texts, const std::map<std::string, int32_t>& Ints);

struct TEntry
{
    std::string CheckSum, DesPath, FileName;
    int32_t FileSize = 0, NeedRestart = 0;
    std::string SourcePath, Version;
};
// One update-list record: CheckSum, DesPath, FileName, FileSize, NeedRestart, SourcePath, Version.
QByteArray Entry(const TEntry& E);

void WriteFile(const QString& Name, const QByteArray& Bytes);
QByteArray ReadFile(const QString& Name);
std::string Md5Hex(const QByteArray& Bytes);

} // namespace TestRecords
