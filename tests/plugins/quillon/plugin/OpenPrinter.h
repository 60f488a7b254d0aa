// An in-process test printer on loopback TCP, opened through the plug-in.
#pragma once

#include <memory>
#include <string>

#include "PluginTestSupport.h"
#include "TestPrinter.h"
#include "plugins/quillon/include/qz_plugin.h"

namespace plugintest {

// An in-process test printer on loopback TCP, opened through "PrinterOpen".
class OpenPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        quillon::testprinter::Config config;
        config.tcpPort = 0;
        device_ = std::make_unique<quillon::testprinter::TestPrinter>(config);
        ASSERT_TRUE(device_->start()) << device_->lastError();
        desc_ = "NET,127.0.0.1," + std::to_string(device_->tcpPort());
        value reply(host_.get());
        ASSERT_EQ(0, call(request("PrinterOpen", "", R"({"desc":")" + desc_ + R"(","model":"ANY"})"), reply));
        ASSERT_EQ(0, integer(reply, "code")) << host_.write(reply);
        id_ = text(reply, "printerid");
    }

    void TearDown() override
    {
        value reply(host_.get());
        call(request("PrinterClose", id_), reply);
        device_->stop();
    }

    // metaCall with the request text; the reply goes into reply.
    int call(const std::string& json, value& reply) { return metaCall(host_.parse(json), &reply); }

    HostContext host_;
    std::unique_ptr<quillon::testprinter::TestPrinter> device_;
    std::string desc_;
    std::string id_;
};

}  // namespace plugintest
