/*
 * Filters text down to web addresses before the desktop service sees it. Text without a scheme is
 * refused too, since its scheme string is empty.
 */
#include "ui/about/ShellOpenDocument.h"

#include "ui/services/UiServices.h"

QUrl OpenableWebAddress(const QString& document)
{
    // Strict mode makes malformed text invalid instead of repairing it.
    const QUrl url(document, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

bool ShellOpenDocument(const QString& document)
{
    const QUrl url = OpenableWebAddress(document);
    return !url.isEmpty() && qv::Services().OpenUrl(url.toString(QUrl::FullyEncoded).toStdString());
}
