/*
 * Writes a readable crash report with DbgHelp functions resolved at run time. BuildCrashReport
 * loads them, initialises the symbol handler for the process and enumerates loaded modules to find
 * the one holding the fault address. It then appends a header, a stack walk of the crashed thread
 * from the exception's context, walks of the process's other threads, and the module list. Text
 * collects in dstr buffers, which are copied into a std::string and freed. The walks read x86
 * registers and pass the I386 machine type to StackWalk64.
 */
#include "service/crash/CrashReport.h"

#include <dbghelp.h>
#include <tlhelp32.h>

#include <ctime>
#include <vector>

#include "util/dstr.h"
#include "util/windows/win-version.h"

// The report's line formats are those of the system's run time (%I64X),
// which GCC's format check does not know.
#pragma GCC diagnostic ignored "-Wformat"

namespace {

// The DbgHelp functions the report needs, looked up at run time.
struct DbgHelp {
    HMODULE module = nullptr;
    decltype(&SymInitialize) SymInitialize_ = nullptr;
    decltype(&SymCleanup) SymCleanup_ = nullptr;
    decltype(&SymSetOptions) SymSetOptions_ = nullptr;
    decltype(&SymFunctionTableAccess64) SymFunctionTableAccess64_ = nullptr;
    decltype(&SymGetModuleBase64) SymGetModuleBase64_ = nullptr;
    decltype(&SymFromAddrW) SymFromAddrW_ = nullptr;
    decltype(&SymGetModuleInfo64) SymGetModuleInfo64_ = nullptr;
    decltype(&SymRefreshModuleList) SymRefreshModuleList_ = nullptr;
    decltype(&StackWalk64) StackWalk64_ = nullptr;
    decltype(&EnumerateLoadedModulesW64) EnumerateLoadedModulesW64_ = nullptr;
    decltype(&MiniDumpWriteDump) MiniDumpWriteDump_ = nullptr;

    // Succeeds only when the library loads and all eleven names resolve; && stops at the first
    // missing name and leaves the later pointers null.
    bool Load()
    {
        module = LoadLibraryA("DbgHelp");
        if (!module)
            return false;
        return Get(SymInitialize_, "SymInitialize") && Get(SymCleanup_, "SymCleanup") &&
               Get(SymSetOptions_, "SymSetOptions") &&
               Get(SymFunctionTableAccess64_, "SymFunctionTableAccess64") &&
               Get(SymGetModuleBase64_, "SymGetModuleBase64") && Get(SymFromAddrW_, "SymFromAddrW") &&
               Get(SymGetModuleInfo64_, "SymGetModuleInfo64") &&
               Get(SymRefreshModuleList_, "SymRefreshModuleList") && Get(StackWalk64_, "StackWalk64") &&
               Get(EnumerateLoadedModulesW64_, "EnumerateLoadedModulesW64") &&
               Get(MiniDumpWriteDump_, "MiniDumpWriteDump");
    }

    template <typename F>
    bool Get(F& function, const char* name)
    {
        // GetProcAddress returns a generic FARPROC, and the cast through void* turns it into the
        // typed pointer F.
        function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
        return function != nullptr;
    }
};

// Shared with OnModule through the context pointer: faultAddress goes in, and faultModule and the
// list text come out.
struct ModuleWalk {
    DWORD64 faultAddress = 0;
    std::string faultModule;
    dstr list = {};
};

std::string Utf8(const wchar_t* text)
{
    char buffer[MAX_PATH] = {0};
    // At most MAX_PATH-1 bytes are written, so the final byte stays zero.
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
    return buffer;
}

std::string FileNamePart(const std::string& path)
{
    // The last of either separator wins: "C:\dir/sub\a.dll" gives "a.dll", and a name without one
    // comes back whole.
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

BOOL CALLBACK OnModule(PCWSTR name, DWORD64 base, ULONG size, PVOID context)
{
    auto* walk = static_cast<ModuleWalk*>(context);
    const std::string utf8 = Utf8(name);
    const DWORD64 end = base + size;
    // end is exclusive: base 0x400000 and size 0x1000 cover up to 0x400FFF, and the line reads
    // "00400000-00401000 name".
    if (walk->faultAddress >= base && walk->faultAddress < end) {
        walk->faultModule = utf8;
        for (char& c : walk->faultModule)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    dstr_catf(&walk->list, "%08llX-%08llX %s\r\n", static_cast<unsigned long long>(base),
              static_cast<unsigned long long>(end), utf8.c_str());
    return TRUE;
}

std::string ProcessorName()
{
    HKEY key;
    wchar_t value[512] = {0};
    // The size is one wide character less than the buffer, so the value stays terminated even when
    // the registry string is not.
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "<unable to query>";
    const LONG read = RegQueryValueExW(key, L"ProcessorNameString", nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS)
        return "<unable to query>";
    return Utf8(value);
}

// context is taken by value because StackWalk64 updates it while unwinding; the caller's copy is
// left untouched.
void WalkThread(const DbgHelp& dbg, dstr& out, HANDLE thread, DWORD threadId, CONTEXT context,
                const char* mark)
{
    dstr_catf(&out,
              "\r\nThread %lX%s\r\nStack    EIP      Arg0     Arg1     Arg2     Arg3     Address\r\n",
              threadId, mark);
    STACKFRAME64 frame = {};
    // Eip, Ebp and Esp seed the walk with the program counter, frame pointer and stack pointer in
    // flat addressing.
    frame.AddrPC.Offset = context.Eip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = context.Ebp;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Offset = context.Esp;
    frame.AddrStack.Mode = AddrModeFlat;
    const HANDLE process = GetCurrentProcess();

    while (dbg.StackWalk64_(IMAGE_FILE_MACHINE_I386, process, thread, &frame, &context, nullptr,
                            dbg.SymFunctionTableAccess64_, dbg.SymGetModuleBase64_, nullptr)) {
        // The walk ends when StackWalk64 fails or yields a zero program counter.
        if (frame.AddrPC.Offset == 0)
            break;
        IMAGEHLP_MODULE64 module = {};
        module.SizeOfStruct = sizeof module;
        std::string moduleName = "<unknown>";
        if (dbg.SymGetModuleInfo64_(process, frame.AddrPC.Offset, &module))
            moduleName = FileNamePart(module.ImageName);

        // Room for the structure plus 256 wide characters of name, matching MaxNameLen; alignas
        // keeps the cast structure aligned.
        alignas(SYMBOL_INFOW) char buffer[sizeof(SYMBOL_INFOW) + 256 * sizeof(wchar_t)] = {};
        auto* symbol = reinterpret_cast<SYMBOL_INFOW*>(buffer);
        symbol->SizeOfStruct = sizeof(SYMBOL_INFOW);
        symbol->MaxNameLen = 256;
        DWORD64 offset = 0;
        // A symbol found only in the export table counts as unnamed, so that frame is printed as
        // module!address.
        const bool named = dbg.SymFromAddrW_(process, frame.AddrPC.Offset, &offset, symbol) &&
                           !(symbol->Flags & SYMFLAG_EXPORT);
        if (named) {
            dstr_catf(&out, "%08.8I64X %08.8I64X %08.8I64X %08.8I64X %08.8I64X %08.8I64X %s!%s+0x%I64x\r\n",
                      frame.AddrStack.Offset, frame.AddrPC.Offset, frame.Params[0], frame.Params[1],
                      frame.Params[2], frame.Params[3], moduleName.c_str(), Utf8(symbol->Name).c_str(),
                      offset);
        } else {
            dstr_catf(&out, "%08.8I64X %08.8I64X %08.8I64X %08.8I64X %08.8I64X %08.8I64X %s!0x%I64x\r\n",
                      frame.AddrStack.Offset, frame.AddrPC.Offset, frame.Params[0], frame.Params[1],
                      frame.Params[2], frame.Params[3], moduleName.c_str(), frame.AddrPC.Offset);
        }
    }
}

void WalkOtherThreads(const DbgHelp& dbg, dstr& out)
{
    // The snapshot lists the threads of every process; those of other processes are skipped, and
    // so is the calling thread, already walked as the crashed one.
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    const DWORD process = GetCurrentProcessId();
    const DWORD self = GetCurrentThreadId();
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self)
            continue;
        const HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE,
                                         entry.th32ThreadID);
        // Threads that cannot be opened, or whose context cannot be read, are left out of the
        // report.
        if (!thread)
            continue;
        CONTEXT context = {};
        context.ContextFlags = CONTEXT_FULL;
        if (GetThreadContext(thread, &context))
            WalkThread(dbg, out, thread, entry.th32ThreadID, context, "");
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
}

}  // namespace

std::string BuildCrashReport(EXCEPTION_POINTERS* pointers)
{
    DbgHelp dbg;
    if (!dbg.Load())
        return "";

    // pointers and its context record must be valid; this copy seeds both the fault address and
    // the crashed thread's walk.
    const CONTEXT context = *pointers->ContextRecord;
    const HANDLE process = GetCurrentProcess();
    dbg.SymSetOptions_(SYMOPT_UNDNAME | SYMOPT_LOAD_ANYTHING | SYMOPT_FAIL_CRITICAL_ERRORS);
    // TRUE loads symbols for every module already in the process, so the walks can name functions.
    dbg.SymInitialize_(process, nullptr, TRUE);

    win_version_info version = {};
    get_win_ver(&version);
    BOOL wow64 = FALSE;
    IsWow64Process(process, &wow64);

    ModuleWalk modules;
    // Eip, the faulting instruction, decides which module the header names; when no module
    // contains it, the name stays empty.
    modules.faultAddress = context.Eip;
    dbg.EnumerateLoadedModulesW64_(process, OnModule, &modules);

    char date[80] = {0};
    const std::time_t now = std::time(nullptr);
    // %X is the locale's time format, so the time text in the header follows the system's
    // settings.
    std::strftime(date, sizeof date, "%Y-%m-%d, %X", std::localtime(&now));

    dstr out = {};
    dstr_catf(&out,
              "Unhandled exception: %x\r\nDate/Time: %s\r\nFault address: %llX (%s)\r\n"
              "Vorika version: 0.0.1 (%s-bit)\r\nWindows version: %d.%d build %d (revision: %d; %s-bit)\r\n"
              "CPU: %s\r\n\r\n",
              static_cast<unsigned int>(pointers->ExceptionRecord->ExceptionCode), date,
              static_cast<unsigned long long>(context.Eip), modules.faultModule.c_str(), "32",
              version.major, version.minor, version.build, version.revis, wow64 ? "64" : "32",
              ProcessorName().c_str());

    WalkThread(dbg, out, GetCurrentThread(), GetCurrentThreadId(), context, " (Crashed)");
    WalkOtherThreads(dbg, out);

    dstr_cat(&out, "\r\nLoaded modules:\r\n");
    dstr_cat(&out, "Base Address      Module\r\n");
    // The list is appended only when some module added text, since its array stays null otherwise.
    if (modules.list.array)
        dstr_cat_dstr(&out, &modules.list);

    std::string report = out.array ? out.array : "";
    // Both buffers are freed and the symbol handler is cleaned up only after the text has been
    // copied out.
    dstr_free(&out);
    dstr_free(&modules.list);
    dbg.SymCleanup_(process);
    return report;
}
