#pragma once

#include <QString>
#include <QUrl>

// The web address a document names when the desktop may open it: only a well-formed http or
// https address with a host. Anything else gives an empty QUrl, so no other text ever reaches
// a program of the desktop.
QUrl OpenableWebAddress(const QString& document);

// Hands a web address to the desktop's URL opener. False when the document is no web address
// it may open, or the desktop could not open it.
bool ShellOpenDocument(const QString& document);
