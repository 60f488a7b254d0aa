// Stands at C:\Tarnwick.exe during the service test: a service command line
// "C:\Tarnwick Test\Tarnwick.exe" without quotes would run it instead of the
// service. It leaves a mark beside itself when run.
#include <windows.h>

#include <string>

int main()
{
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string mark(path);
    mark = mark.substr(0, mark.find_last_of('\\') + 1) + "decoy-ran.txt";
    HANDLE file = CreateFileA(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return 0;
}
