#pragma once

#include <QString>

class QImage;

namespace kv::test {

// Puts QStandardPaths in test mode (a private, emptied-on-demand location under ~/.qttest) and sets
// the application identity, so tests never touch a real user's files or settings.
void initTestEnvironment();

// Saves an image under the test artefacts folder (KESTROVANE_TEST_ARTIFACTS) and returns its path.
QString saveArtifact(const QImage &image, const QString &fileName);

} // namespace kv::test
