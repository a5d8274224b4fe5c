#pragma once

#include <QString>

#include <functional>

class QFontMetrics;

// Fits a path into a width by putting "..." in place of its leading folders, one folder at a
// time, then dropping the drive; the file name behind the last backslash is never cut:
//     C:\a\b\c\name  ->  C:\...\b\c\name  ->  C:\...\c\name  ->  C:\...\name  ->  ...\name  ->  name
// It stops at the first form no wider than maxWidth. A text without a backslash (a database
// name) comes back whole, however wide.
QString ShortenPath(const QString& path, int maxWidth, const std::function<int(const QString&)>& textWidth);

// The same, measured with the metrics of the font the text is drawn in.
QString ShortenPath(const QString& path, int maxWidth, const QFontMetrics& metrics);
