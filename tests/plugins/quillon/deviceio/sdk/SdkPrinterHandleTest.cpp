/*
 * Checks the printer handle API against a memory port and the model table. A handle is created for
 * a model name looked up in the table, which comes from the scrambled model file in the scratch
 * directory or, without one, holds only the built-in ANY entry. Each live handle holds one table
 * reference that destroying it gives back, and the fixture's TearDown checks that none is left.
 * Ports are opened from text such as "BUF", then written, read, closed, reopened or queried
 * through the handle. Parameterised cases trace SdkReadMarked's polls, markers and room limits
 * byte by byte, and the last tests time the pauses of SdkReadMarkedEx.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "plugins/quillon/deviceio/sdk/SdkPrinterHandle.h"

namespace {

// One model row whose name columns all differ, so that a test can tell which column a lookup uses.
// Its first integer, 5, becomes the low half of the model code.
const char kModels[] =
    "[Settings]\n"
    "[Models]\n"
    "4097,ZELT,Z200,ZELT Z200 combined,ZELT Z200 Label Printer,5,0,0,0,0.125\n";

// Owns every handle made through create(). TearDown destroys what is left and then requires the
// model file to be read afresh, which happens only once no table reference is held.
class SdkPrinterHandleTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (SdkPrinterHandle* handle : handles_) {
            // Results are ignored here; the reference check below is what reports a handle that
            // was not released.
            SdkDestroyPrinter(handle);
        }
        EXPECT_TRUE(sdktest::modelFileIsReadAfresh()) << "a handle kept its table reference";
    }

    // A failed creation is reported but not recorded, so TearDown never destroys a null handle.
    SdkPrinterHandle* create(const char* model) {
        SdkPrinterHandle* handle = nullptr;
        EXPECT_EQ(0, SdkCreatePrinter(&handle, model)) << model;
        if (handle != nullptr) {
            handles_.push_back(handle);
        }
        return handle;
    }

    // Used by tests that destroy a handle themselves, so that TearDown does not destroy it a
    // second time.
    void forget(SdkPrinterHandle* handle) {
        handles_.erase(std::remove(handles_.begin(), handles_.end(), handle), handles_.end());
    }

    sdktest::ScratchDirectory dir_;
    std::vector<SdkPrinterHandle*> handles_;
};

TEST_F(SdkPrinterHandleTest, CreateBindsTheModelOfTheFile) {
    sdktest::writeModelFile(kModels);
    SdkPrinterHandle* handle = create("Z200");
    ASSERT_NE(nullptr, handle);
    // 544 marks a live handle; a handle carrying 543 is refused further down.
    EXPECT_EQ(544, handle->magic);
    EXPECT_EQ(nullptr, handle->port);
    EXPECT_EQ(0, handle->portOpen);
    ASSERT_NE(nullptr, handle->model);
    EXPECT_EQ(4097, handle->model->modelId);
    EXPECT_STREQ("Z200", handle->model->modelName);
    // The model code packs the id above the first integer: 4097 << 16 is 268500992, and adding 5
    // gives 268500997.
    EXPECT_EQ((4097 << 16) | 5, handle->model->modelCode);
    // A fresh handle has a zero-filled command buffer of 256 bytes, with nothing written to it
    // yet.
    EXPECT_EQ(256, handle->model->capacity);
    EXPECT_EQ(0, handle->model->length);
    ASSERT_NE(nullptr, handle->model->command);
    EXPECT_EQ(std::vector<unsigned char>(256, 0),
              std::vector<unsigned char>(handle->model->command, handle->model->command + 256));
}

TEST_F(SdkPrinterHandleTest, WithoutModelFileOnlyAnyIsKnown) {
    SdkPrinterHandle* any = create("ANY");
    ASSERT_NE(nullptr, any);
    EXPECT_EQ(33026, any->model->modelId);
    EXPECT_STREQ("ANY", any->model->modelName);
    // 33026 << 16 is 2164391936, above the largest int. The shift is therefore done unsigned, and
    // the cast wraps the result to the negative value the int field holds.
    EXPECT_EQ(static_cast<int>((33026u << 16) | 123u), any->model->modelCode);

    SdkPrinterHandle* other = reinterpret_cast<SdkPrinterHandle*>(1);
    // The out-pointer is set to 1 first, to show that a failed creation writes null to it.
    EXPECT_EQ(-8, SdkCreatePrinter(&other, "Z200"));
    EXPECT_EQ(nullptr, other);
}

TEST_F(SdkPrinterHandleTest, CreateRefusesWhatIsNotAModelName) {
    sdktest::writeModelFile(kModels);
    struct Case {
        const char* model;
        int result;
    };
    // Only the model column names a model, and the match is case-sensitive. Null and empty names
    // are refused the same way.
    const Case cases[] = {
        {"ZELT", -8},                     // family column
        {"ZELT Z200 combined", -8},       // third name column
        {"ZELT Z200 Label Printer", -8},  // fourth name column
        {"z200", -8},
        {"", -8},
        {nullptr, -8},
    };
    for (const Case& c : cases) {
        SdkPrinterHandle* handle = reinterpret_cast<SdkPrinterHandle*>(1);
        EXPECT_EQ(c.result, SdkCreatePrinter(&handle, c.model)) << (c.model ? c.model : "null");
        EXPECT_EQ(nullptr, handle);
    }
    // A null out-pointer is a parameter error, even for a model that exists.
    EXPECT_EQ(-1, SdkCreatePrinter(nullptr, "Z200"));
}

// A failed creation keeps no table: a model added to the file afterwards is
// found by the next creation.
TEST_F(SdkPrinterHandleTest, FailedCreateHoldsNoReference) {
    SdkPrinterHandle* handle = nullptr;
    ASSERT_EQ(-8, SdkCreatePrinter(&handle, "Z200"));
    ASSERT_EQ(-1, SdkCreatePrinter(nullptr, "ANY"));

    // Had either failed call kept the first table, which lacks Z200, the creation below would
    // fail.
    sdktest::writeModelFile(kModels);
    EXPECT_NE(nullptr, create("Z200"));
}

// A table reference shows as a model file that is not read again: the
// model of a rewritten file is found only once no handle is left.
TEST_F(SdkPrinterHandleTest, EachHandleHoldsOneTableReference) {
    sdktest::writeModelFile(kModels);
    SdkPrinterHandle* first = create("Z200");
    SdkPrinterHandle* second = create("ANY");
    ASSERT_NE(nullptr, second);
    EXPECT_FALSE(sdktest::modelFileIsReadAfresh());

    forget(first);
    EXPECT_EQ(0, SdkDestroyPrinter(first));
    EXPECT_FALSE(sdktest::modelFileIsReadAfresh());
    // One reference is still held after the first handle is destroyed, so the table loaded at the
    // start stays in use and still knows Z200.
    EXPECT_NE(nullptr, create("Z200")) << "the table read first is kept";

    // A bad handle holds no reference and takes none away.
    SdkPrinterHandle fake = {};
    // The zero-filled handle is refused with -6, and the reference count stays as it was, as the
    // loop below shows.
    EXPECT_EQ(-6, SdkDestroyPrinter(&fake));
    EXPECT_EQ(-6, SdkDestroyPrinter(nullptr));
    // Iterates over a copy because forget changes handles_. Before each destroy a reference is
    // still held; only after the last one is the file read afresh.
    for (SdkPrinterHandle* handle : std::vector<SdkPrinterHandle*>(handles_)) {
        forget(handle);
        EXPECT_FALSE(sdktest::modelFileIsReadAfresh());
        EXPECT_EQ(0, SdkDestroyPrinter(handle));
    }
    EXPECT_TRUE(sdktest::modelFileIsReadAfresh());
}

TEST_F(SdkPrinterHandleTest, EveryOperationRefusesABadHandle) {
    SdkPrinterHandle wrongMagic = {};
    wrongMagic.magic = 543;
    char buffer[16] = {};
    int done = 0;
    const char end = '\n';
    const std::vector<std::pair<const char*, std::function<int(SdkPrinterHandle*)>>> calls = {
        {"OpenPort", [](SdkPrinterHandle* h) { return SdkOpenPort(h, "BUF"); }},
        {"ClosePort", [](SdkPrinterHandle* h) { return SdkClosePort(h); }},
        {"GetPortOption",
         [&](SdkPrinterHandle* h) { return SdkGetPortOption(h, "sn", buffer, sizeof buffer); }},
        {"WriteData", [](SdkPrinterHandle* h) { return SdkWriteData(h, "x", 1); }},
        {"ReadData", [&](SdkPrinterHandle* h) { return SdkReadData(h, buffer, 1, &done); }},
        {"ReadMarked",
         [&](SdkPrinterHandle* h) {
             return SdkReadMarked(h, buffer, 0, sizeof buffer, nullptr, &end, &done, 1);
         }},
        {"ReadMarkedEx",
         [&](SdkPrinterHandle* h) {
             return SdkReadMarkedEx(h, buffer, 0, sizeof buffer, nullptr, &end, &done, 1, 5);
         }},
        {"DestroyPrinter", [](SdkPrinterHandle* h) { return SdkDestroyPrinter(h); }},
    };
    for (const auto& call : calls) {
        // Each call gets otherwise valid arguments, so the -6 comes from the handle, for null as
        // for a wrong magic.
        EXPECT_EQ(-6, call.second(nullptr)) << call.first;
        EXPECT_EQ(-6, call.second(&wrongMagic)) << call.first;
    }
}

TEST_F(SdkPrinterHandleTest, OperationsWithoutAPortGive309) {
    SdkPrinterHandle* handle = create("ANY");
    ASSERT_NE(nullptr, handle);
    char buffer[16] = {};
    int done = 77;
    // A new handle has no port, so each of these port calls gives -309, and the reads still set
    // done to 0.
    EXPECT_EQ(-309, SdkClosePort(handle));
    EXPECT_EQ(-309, SdkGetPortOption(handle, "sn", buffer, sizeof buffer));
    EXPECT_EQ(-309, SdkWriteData(handle, "x", 1));
    EXPECT_EQ(-309, SdkReadData(handle, buffer, 1, &done));
    EXPECT_EQ(0, done);
    done = 77;
    EXPECT_EQ(-309, SdkReadMarked(handle, buffer, 0, sizeof buffer, nullptr, nullptr, &done, 1));
    EXPECT_EQ(0, done);
}

TEST_F(SdkPrinterHandleTest, NullArgumentsGiveParameterError) {
    SdkPrinterHandle* handle = create("ANY");
    // The port is open here, so the -1 results below come from the null arguments alone.
    ASSERT_EQ(0, SdkOpenPort(handle, "BUF"));
    char buffer[16] = {};
    int done = 0;
    EXPECT_EQ(-1, SdkWriteData(handle, nullptr, 1));
    EXPECT_EQ(-1, SdkReadData(handle, nullptr, 1, &done));
    EXPECT_EQ(-1, SdkReadData(handle, buffer, 1, nullptr));
    EXPECT_EQ(-1, SdkReadMarked(handle, nullptr, 0, 16, nullptr, nullptr, &done, 1));
    EXPECT_EQ(-1, SdkReadMarked(handle, buffer, 0, 16, nullptr, nullptr, nullptr, 1));
    EXPECT_EQ(-1, SdkGetPortOption(handle, nullptr, buffer, sizeof buffer));
    EXPECT_EQ(-1, SdkGetPortOption(handle, "sn", nullptr, 16));
}

TEST_F(SdkPrinterHandleTest, PortErrorsOfOpenPassThrough) {
    SdkPrinterHandle* handle = create("ANY");
    struct Case {
        const char* text;
        int result;
    };
    const Case cases[] = {
        {nullptr, -301},
        {"AB", -301},
        {"XYZ,1", -301},
        {"zelt:/dev/bus/FILE/x", -4},
        {"zelt:/dev/bus/buf/DEVICE", -4},
    };
    for (const Case& c : cases) {
        // Each refusal of the port text comes back unchanged and leaves the handle with no port
        // and portOpen 0, so closing afterwards gives -309.
        EXPECT_EQ(c.result, SdkOpenPort(handle, c.text)) << (c.text ? c.text : "null");
        EXPECT_EQ(nullptr, handle->port);
        EXPECT_EQ(0, handle->portOpen);
        EXPECT_EQ(-309, SdkClosePort(handle));
    }
}

TEST_F(SdkPrinterHandleTest, WrittenBytesReadBackThroughAMemoryPort) {
    SdkPrinterHandle* handle = create("ANY");
    // The short form and the URI form both open a memory port; each round closes its port before
    // the next open.
    for (const char* text : {"BUF", "zelt:/dev/bus/BUF/DEVICE"}) {
        ASSERT_EQ(0, SdkOpenPort(handle, text)) << text;
        EXPECT_EQ(1, handle->portOpen);
        ASSERT_EQ(0, SdkWriteData(handle, "hello", 5));
        char buffer[8] = {};
        int done = 0;
        ASSERT_EQ(0, SdkReadData(handle, buffer, 5, &done));
        EXPECT_EQ(5, done);
        EXPECT_EQ("hello", std::string(buffer, 5));
        EXPECT_EQ(0, SdkClosePort(handle));
    }
}

TEST_F(SdkPrinterHandleTest, OpeningAgainReplacesTheOpenPort) {
    SdkPrinterHandle* handle = create("ANY");
    ASSERT_EQ(0, SdkOpenPort(handle, "BUF"));
    ASSERT_EQ(0, SdkWriteData(handle, "old", 3));
    // Opening again on an open handle swaps in a new memory port, and the "old" bytes went to the
    // port that was replaced.
    ASSERT_EQ(0, SdkOpenPort(handle, "BUF"));
    EXPECT_EQ(1, handle->portOpen);
    char buffer[8] = {};
    int done = 77;
    EXPECT_EQ(0, SdkReadData(handle, buffer, 3, &done));
    EXPECT_EQ(0, done);  // the new port collected nothing yet
}

TEST_F(SdkPrinterHandleTest, ClosingTwiceGives309TheSecondTime) {
    SdkPrinterHandle* handle = create("ANY");
    ASSERT_EQ(0, SdkOpenPort(handle, "BUF"));
    EXPECT_EQ(0, SdkClosePort(handle));
    EXPECT_EQ(0, handle->portOpen);
    // Closing keeps the port object but clears portOpen, so a later close or option query gives
    // -309.
    EXPECT_NE(nullptr, handle->port);  // closed, not destroyed
    EXPECT_EQ(-309, SdkClosePort(handle));
    char buffer[8] = {};
    EXPECT_EQ(-309, SdkGetPortOption(handle, "sn", buffer, sizeof buffer));
}

// The memory port keeps no URI, so there is nothing to look options up in.
TEST_F(SdkPrinterHandleTest, PortOptionOfAMemoryPortIsAUriError) {
    SdkPrinterHandle* handle = create("ANY");
    ASSERT_EQ(0, SdkOpenPort(handle, "BUF"));
    char out[8] = "same";
    EXPECT_EQ(-1, SdkGetPortOption(handle, "sn", out, sizeof out));
    EXPECT_STREQ("same", out);
}

TEST_F(SdkPrinterHandleTest, FormatErrorWritesTheTextAtTheOffset) {
    char buffer[120];
    std::memset(buffer, 0x55, sizeof buffer);
    // The text for -332 goes to buffer + 10. The 0x55 guard bytes before offset 10, and from
    // offset 100 to the end, stay untouched.
    ASSERT_EQ(0, SdkFormatError(-332, 9, buffer, 10, 100));
    EXPECT_STREQ("IO port read timeout.\nPlease read again.", buffer + 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(0x55, static_cast<unsigned char>(buffer[i])) << i;
    }
    for (int i = 100; i < 120; ++i) {
        EXPECT_EQ(0x55, static_cast<unsigned char>(buffer[i])) << i;
    }
}

// Framed reads over a memory port. The memory port hands out everything it
// collected on every read, so each poll brings the whole input again.
struct MarkedCase {
    const char* name;
    std::string input;  // written to the port before the read
    int start;          // marker byte, or -1 for none
    int end;
    int tries;
    // Bytes the read may fill, starting at offset 8 of the test buffer; the read receives the end
    // offset 8 + room.
    int room;
    // Expected return value; done must then equal the length of kept.
    int result;
    std::string kept;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const MarkedCase& c, std::ostream* os) { *os << c.name; }

// Names each instance after its case, so case names must be valid test names.
std::string markedCaseName(const ::testing::TestParamInfo<MarkedCase>& test) {
    return test.param.name;
}

class SdkReadMarkedTest : public SdkPrinterHandleTest,
                          public ::testing::WithParamInterface<MarkedCase> {};

TEST_P(SdkReadMarkedTest, KeepsTheFramedBytes) {
    const MarkedCase& c = GetParam();
    SdkPrinterHandle* handle = create("ANY");
    ASSERT_EQ(0, SdkOpenPort(handle, "BUF"));
    // An empty input makes no write, so the port has nothing collected.
    if (!c.input.empty()) {
        ASSERT_EQ(0, SdkWriteData(handle, c.input.data(), static_cast<int>(c.input.size())));
    }
    const char start = static_cast<char>(c.start);
    const char end = static_cast<char>(c.end);

    // Guard bytes on both sides of the room buffer[8 .. 8 + room).
    const int offset = 8;
    // Eight 0x5A guard bytes sit before the room and eight after it.
    std::vector<char> buffer(offset + c.room + 8, '\x5A');
    int done = -1;
    // The fourth argument is an end offset, not a length, and a marker of -1 is passed as a null
    // pointer.
    const int result =
        SdkReadMarked(handle, buffer.data(), offset, offset + c.room, c.start < 0 ? nullptr : &start,
                      c.end < 0 ? nullptr : &end, &done, c.tries);

    EXPECT_EQ(c.result, result);
    ASSERT_EQ(static_cast<int>(c.kept.size()), done);
    EXPECT_EQ(c.kept, std::string(buffer.data() + offset, static_cast<std::size_t>(done)));
    // Every byte outside the part reported in done must still be 0x5A, so nothing was written
    // before the offset or past what was kept.
    for (int i = 0; i < static_cast<int>(buffer.size()); ++i) {
        if (i < offset + done && i >= offset) {
            continue;
        }
        EXPECT_EQ('\x5A', buffer[i]) << "byte " << i << " was touched";
    }
}

// Worked traces: in EndNeverComesAfterThreePolls each poll returns "abc" again, so three polls
// keep "abcabcabc" and end with -332. In StartSwitchesCollectingForLaterPolls the first poll keeps
// only the "z" after the start byte, and the second, already collecting, keeps all three bytes. A
// start marker that never comes times out when an end marker is given, and returns 0 with nothing
// kept when none is.
INSTANTIATE_TEST_SUITE_P(
    MemoryPort, SdkReadMarkedTest,
    ::testing::Values(
        MarkedCase{"StartAndEndMarkers", "\x41\x02\x31\x32\x03\x44", 0x02, 0x03, 1, 64, 0,
                   "\x31\x32\x03"},
        MarkedCase{"EndFoundStopsThePolls", "ab\ncd", -1, '\n', 5, 64, 0, "ab\n"},
        MarkedCase{"EndNeverComesAfterThreePolls", "abc", -1, '\n', 3, 64, -332, "abcabcabc"},
        MarkedCase{"NoMarkersKeepEveryPoll", "xy", -1, -1, 3, 64, 0, "xyxyxy"},
        MarkedCase{"ZeroTriesStillPollOnce", "xy", -1, -1, 0, 64, 0, "xy"},
        MarkedCase{"NegativeTriesPollOnce", "xy", -1, -1, -4, 64, 0, "xy"},
        MarkedCase{"EndBeforeStartIsDropped", "\x03\x02" "A\x03", 0x02, 0x03, 1, 64, 0, "A\x03"},
        MarkedCase{"StartNeverComesWithEnd", "abc", 0x02, 'c', 2, 64, -332, ""},
        MarkedCase{"StartNeverComesWithoutEnd", "abc", 0x02, -1, 2, 64, 0, ""},
        MarkedCase{"StartSwitchesCollectingForLaterPolls", "a\x02z", 0x02, -1, 2, 64, 0,
                   "za\x02z"},
        MarkedCase{"NothingToReadWithEnd", "", -1, '\n', 2, 64, -332, ""},
        MarkedCase{"NothingToReadWithoutEnd", "", -1, -1, 2, 64, 0, ""},
        MarkedCase{"EndExactlyFillsTheRoom", "abc\n", -1, '\n', 1, 4, 0, "abc\n"},
        MarkedCase{"ReplyLongerThanTheRoomAcrossPolls", "abc", -1, -1, 3, 4, -2, "abc"},
        // A last poll that fills the room: without an end marker that is all
        // that was asked for; with one, the reply did not fit.
        MarkedCase{"LastPollFillsTheRoomWithoutEnd", "abcd", -1, -1, 1, 4, 0, "abcd"},
        MarkedCase{"LastPollFillsTheRoomBeforeTheEnd", "abcd", -1, 'x', 1, 4, -2, "abcd"},
        // Once collecting, a poll asks only for the room's rest, which the
        // memory port (holding more) refuses: nothing beyond the room is taken.
        MarkedCase{"FramedReplyLongerThanTheRoom", "\x02" "abcd", 0x02, 'x', 2, 5, -2, "abcd"},
        // The memory port refuses a read smaller than what it holds: that
        // port error ends the polls and is reported, with or without an end.
        MarkedCase{"PortErrorWithEnd", "abcdefgh", -1, '\n', 3, 4, -2, ""},
        MarkedCase{"PortErrorWithoutEnd", "abcdefgh", -1, -1, 3, 4, -2, ""}),
    markedCaseName);

TEST_F(SdkPrinterHandleTest, ReadMarkedRefusesAnEmptyRoom) {
    SdkPrinterHandle* handle = create("ANY");
    ASSERT_EQ(0, SdkOpenPort(handle, "BUF"));
    ASSERT_EQ(0, SdkWriteData(handle, "abc", 3));
    char buffer[16] = {};
    int done = 77;
    // An end offset equal to the start offset, or below it, leaves no room and gives -2 with done
    // 0. A negative start offset is a parameter error instead.
    EXPECT_EQ(-2, SdkReadMarked(handle, buffer, 8, 8, nullptr, nullptr, &done, 1));
    EXPECT_EQ(0, done);
    EXPECT_EQ(-2, SdkReadMarked(handle, buffer, 8, 4, nullptr, nullptr, &done, 1));
    EXPECT_EQ(-1, SdkReadMarked(handle, buffer, -1, 8, nullptr, nullptr, &done, 1));
}

TEST_F(SdkPrinterHandleTest, ReadMarkedExPausesBetweenPolls) {
    SdkPrinterHandle* handle = create("ANY");
    ASSERT_EQ(0, SdkOpenPort(handle, "BUF"));
    char buffer[16] = {};
    int done = 0;
    const char end = '\n';
    const DWORD before = ::GetTickCount();
    // The empty port never brings the end marker, so all three polls run, each followed by a 100
    // ms pause.
    EXPECT_EQ(-332, SdkReadMarkedEx(handle, buffer, 0, sizeof buffer, nullptr, &end, &done, 3, 100));
    const DWORD elapsed = ::GetTickCount() - before;
    // 300 ms of pauses are checked against a 250 ms floor, which leaves room for the coarse
    // resolution of GetTickCount.
    EXPECT_GE(elapsed, 250u);
    EXPECT_LT(elapsed, 5000u);
}

// The pause follows every poll, the last one included, but only when tries
// and the delay are both above 0 (a negative delay counts as 0). A wrong
// pause of 3 s shows against the 2.5 s bound.
TEST_F(SdkPrinterHandleTest, ReadMarkedExPausesOnlyWithTriesAndDelay) {
    struct Case {
        const char* name;
        int tries;
        std::int64_t delayMs;
        DWORD atLeast;
        DWORD below;
    };
    const Case cases[] = {
        {"zero tries", 0, 3000, 0, 2500},
        {"negative tries", -2, 3000, 0, 2500},
        {"zero delay", 2, 0, 0, 2500},
        {"negative delay", 2, -3000, 0, 2500},
        {"one try pauses after its poll", 1, 400, 300, 5000},
    };
    // One empty memory port serves every case, so each read ends with -332 for want of the end
    // marker.
    SdkPrinterHandle* handle = create("ANY");
    ASSERT_EQ(0, SdkOpenPort(handle, "BUF"));
    for (const Case& c : cases) {
        char buffer[16] = {};
        int done = -1;
        const char end = '\n';
        const DWORD before = ::GetTickCount();
        EXPECT_EQ(-332, SdkReadMarkedEx(handle, buffer, 0, sizeof buffer, nullptr, &end, &done,
                                        c.tries, c.delayMs))
            << c.name;
        const DWORD elapsed = ::GetTickCount() - before;
        EXPECT_GE(elapsed, c.atLeast) << c.name;
        EXPECT_LT(elapsed, c.below) << c.name;
        EXPECT_EQ(0, done) << c.name;
    }
}

}  // namespace
