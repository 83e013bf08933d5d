#pragma once
// What a grabbed picture shows, for tests that keep one for a look.
#include <QDir>
#include <QImage>
#include <QString>

namespace testsupport {

// The picture has drawn content: more than one colour.
inline bool hasContent(const QImage& picture)
{
    if (picture.isNull())
        return false;
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != first)
                return true;
    return false;
}

// Keeps the picture under that name in $KELPO_TEST_ARTIFACTS when it is set.
inline bool keepPicture(const QImage& picture, const QString& name)
{
    const QString folder = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return true;
    QDir().mkpath(folder);
    return picture.save(folder + QLatin1Char('/') + name);
}

} // namespace testsupport
