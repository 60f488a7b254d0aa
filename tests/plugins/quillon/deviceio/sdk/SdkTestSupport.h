// Helpers for the printer-handle and model-table tests: a private working
// directory per test (ctest runs tests in parallel processes, and the model
// file is read from the current directory) and model files written in their
// scrambled form.
#pragma once

#include <string>

namespace sdktest {

// Creates a unique empty directory and makes it the current directory; the
// destructor restores the previous one and removes the directory.
class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// Writes bytes to a file of the current directory as they are.
void writeFile(const std::string& name, const std::string& bytes);
std::string readFile(const std::string& name);
bool fileExists(const std::string& name);

// Writes plain model-file text as the scrambled "sdkconfig", the way
// sdkconfig-tool does.
void writeModelFile(const std::string& text);

// Whether the next printer handle reads "sdkconfig" afresh, that is no
// model-table reference is held: writes a model file that names a model of
// its own (replacing the current directory's "sdkconfig") and creates and
// destroys a handle for that model.
bool modelFileIsReadAfresh();

// The full path of a program beside the running test program.
std::string programBeside(const std::string& fileName);

// Runs a command line in the current directory and returns its exit code
// (-1 when it could not be started or did not end within a minute). With
// errorFile, the program's standard error goes to that file.
int runProgram(const std::string& commandLine, const std::string& errorFile = std::string());

}  // namespace sdktest
