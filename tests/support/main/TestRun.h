#pragma once

namespace olbrix::test {

// What every test program does before its Qt application exists: the real-time guard, the plug-in
// libraries kept mapped, the user's folders made private.
void prepareTestProcess();

// Once the Qt application exists: names it, runs every test with folders of its own and the
// leftover watch. 1 when a test failed or left something behind, else 0.
int runTests(int& argc, char** argv);

} // namespace olbrix::test
