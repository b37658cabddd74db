// The image base with the classes documents are made of (the Image class,
// the actions and the modes), for tests that load, change and save
// documents in their own process. Formats are the test's own choice.
#pragma once

namespace qztest {

// Opens the image base and registers the classes; true when all are there.
bool beginDocumentClasses();
// Removes the classes and closes the image base again.
void endDocumentClasses();

}  // namespace qztest
