/*
 * Streams a file's whole contents through Qt's MD5 hash and returns the digest as lower-case hex
 * text.
 */
#include "UFileMD5.h"

#include <QCryptographicHash>
#include <QFile>

std::string GetFileMD5(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return std::string();
    QCryptographicHash Hash(QCryptographicHash::Md5);
    if (!Hash.addData(&File))
        return std::string();
    return Hash.result().toHex().toStdString();
}
