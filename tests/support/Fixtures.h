#pragma once

#include <QString>

namespace test {

// The absolute path of tests/fixtures/<relative>. Taken from the build rather than from
// __FILE__, which ccache makes relative to the build folder when clones share its cache.
QString fixturePath(const QString &relative);

} // namespace test
