// A host of Brevlin.dll built as its contract asks (same gSOAP, shared
// unwinder) catches an exception thrown inside metaCall: here the
// allocation failure of a request's hex text when the process has no
// address space left.
#include <windows.h>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "qz_plugin.h"

using plugintest::HostContext;

namespace {

// Reserves all the address space it can get for its lifetime (blocks of
// 1 GB down to 64 KB, each size until none is left), so that no allocation
// that needs new memory can succeed; what the heap already holds still
// serves small ones. (Wine hands out regions that VirtualQuery shows as
// reserved, so walking the free regions would not do.)
class AddressSpaceSqueeze {
public:
    AddressSpaceSqueeze()
    {
        for (std::size_t size = 1u << 30; size >= (64u << 10); size >>= 1) {
            while (void* held = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS))
                reserved_.push_back(held);
        }
    }
    ~AddressSpaceSqueeze()
    {
        for (void* block : reserved_)
            VirtualFree(block, 0, MEM_RELEASE);
    }
    AddressSpaceSqueeze(const AddressSpaceSqueeze&) = delete;
    AddressSpaceSqueeze& operator=(const AddressSpaceSqueeze&) = delete;

    std::size_t blocks() const { return reserved_.size(); }

private:
    std::vector<void*> reserved_;
};

class BrevlinModule {
public:
    BrevlinModule() : module_(LoadLibraryA("Brevlin.dll")) {}
    ~BrevlinModule()
    {
        if (module_ != nullptr)
            FreeLibrary(module_);
    }
    BrevlinModule(const BrevlinModule&) = delete;
    BrevlinModule& operator=(const BrevlinModule&) = delete;

    MetaCallFunction entry() const
    {
        return module_ == nullptr ? nullptr
                                  : reinterpret_cast<MetaCallFunction>(
                                        reinterpret_cast<void*>(GetProcAddress(module_, "metaCall")));
    }

private:
    HMODULE module_;
};

}  // namespace

TEST(PluginException, AHostCatchesWhatMetaCallThrows)
{
    BrevlinModule brevlin;
    const MetaCallFunction call = brevlin.entry();
    ASSERT_NE(nullptr, call) << "Brevlin.dll or its metaCall not found";

    bool caught = false;
    std::string what;
    {
        HostContext host;  // freed before Brevlin.dll is unloaded
        value request(host.get());
        request["taskid"] = "t";
        request["printerid"] = "p";
        request["funcname"] = "WriteData";
        request["params"]["data"] = std::string(16u * 1024u * 1024u, '4');
        value reply(host.get());
        {
            AddressSpaceSqueeze squeeze;
            ASSERT_GT(squeeze.blocks(), 0u);
            try {
                call(request, &reply);
            } catch (const std::bad_alloc& e) {
                caught = true;
                what = e.what();
            }
        }
        EXPECT_EQ("null", host.write(reply));

        // The library works on afterwards.
        value version(host.get());
        EXPECT_EQ(0, call(host.parse(R"({"taskid":"t","printerid":"","funcname":"GetVersion"})"),
                          &version));
        EXPECT_EQ(0, static_cast<int>(version["code"]));
    }
    EXPECT_TRUE(caught) << "no std::bad_alloc reached the host";
    EXPECT_EQ("std::bad_alloc", what);
}
