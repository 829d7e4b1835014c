/*
 * Joins a relative fixture path onto the fixtures folder the build defines.
 */
#include "support/Fixtures.h"

namespace test {

QString fixturePath(const QString &relative)
{
    return QStringLiteral(VENDRA_FIXTURES_DIR "/") + relative;
}

} // namespace test
