#pragma once

#include <QString>
#include <QStringList>

#include <string>

// The path a save dialog gave, with the default extension added when its file name has none.
QString WithDefaultExtension(const QString& path, const QString& extension);

// Writes the log lines to a file as UTF-8, each line ended by a carriage return and a line
// feed; no lines give an empty file. The file is replaced as a whole or not at all: a target
// that cannot be created raises EFCreateError ("无法创建文件 " and the path) and the old file
// stays as it was.
void WriteLogFile(const std::string& drivePath, const QStringList& lines);
