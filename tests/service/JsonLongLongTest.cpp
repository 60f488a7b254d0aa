// The 64-bit additions of the program's cJSON, through the functions the
// program exports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cJSON_LongLong.h"

namespace {

struct Json {
    explicit Json(cJSON* made) : item(made) {}
    ~Json() { cJSON_Delete(item); }
    std::string Print() const
    {
        char* text = cJSON_PrintUnformatted(item);
        std::string result = text ? text : "";
        cJSON_free(text);
        return result;
    }
    cJSON* item;
};

TEST(JsonLongLong, WholeNumbersAboveTwoToThe53KeepTheirDigits)
{
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, and
    // -9223372036854775808 is the smallest long long, so both values must come back digit for
    // digit.
    Json json(cJSON_Parse("{\"id\":9007199254740993,\"neg\":-9223372036854775808,\"small\":7}"));
    ASSERT_NE(nullptr, json.item);
    long long value = 0;
    EXPECT_EQ(0, cJSON_Get_LongLong(json.item, "id", &value));
    EXPECT_EQ(9007199254740993LL, value);
    EXPECT_EQ(0, cJSON_Get_LongLong(json.item, "NEG", &value)) << "names compare without case";
    // Written as -9223372036854775807 - 1 because the literal 9223372036854775808 does not fit a
    // long long.
    EXPECT_EQ(-9223372036854775807LL - 1, value);
    EXPECT_EQ(0, cJSON_Get_LongLong(json.item, "small", &value));
    EXPECT_EQ(7, value);
    // The printed text must equal the input, so the exact digits survive printing as well as
    // reading.
    EXPECT_EQ("{\"id\":9007199254740993,\"neg\":-9223372036854775808,\"small\":7}", json.Print());
}

TEST(JsonLongLong, NumbersWithoutA64BitValue)
{
    // Each value fails as a 64-bit integer for its own reason: an exponent, a decimal point, and
    // twenty digits beyond the long long range.
    Json json(cJSON_Parse("{\"e\":1e5,\"d\":2.0,\"big\":99999999999999999999}"));
    ASSERT_NE(nullptr, json.item);
    cJSON_AddNumberToObject(json.item, "made", 5);
    long long value = 123;
    for (const char* name : {"e", "d", "big", "made", "missing"})
        EXPECT_EQ(-1, cJSON_Get_LongLong(json.item, name, &value)) << name;
    // Value started at 123, so this proves that none of the five failing calls wrote to it.
    EXPECT_EQ(123, value) << "nothing stored on failure";
    EXPECT_EQ(-1, cJSON_Get_LongLong(json.item, "e", nullptr));

    EXPECT_EQ(1, cJSON_GetObjectItem(json.item, "e")->numberkind);
    // A number added from a double has numberkind 0, while the parsed non-integer "e" has 1.
    EXPECT_EQ(0, cJSON_GetObjectItem(json.item, "made")->numberkind);
    // Beyond 64 bits the digits cannot be kept: a real number, not a wrong
    // integer.
    EXPECT_EQ(1, cJSON_GetObjectItem(json.item, "big")->numberkind);
}

TEST(JsonLongLong, CreateAndAdd)
{
    Json object(cJSON_CreateObject());
    cJSON* added = cJSON_AddLongLongToObject(object.item, "n", 9007199254740995LL);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(cJSON_Number, added->type);
    EXPECT_EQ(0, added->valueint);
    // valuedouble holds the nearest double, and 9007199254740995 is odd and above 2^53, so the
    // exact printed digits cannot come from it.
    EXPECT_EQ(static_cast<double>(9007199254740995LL), added->valuedouble);
    EXPECT_EQ("{\"n\":9007199254740995}", object.Print());

    // A null name or a null object returns null and leaves the object as it was.
    EXPECT_EQ(nullptr, cJSON_AddLongLongToObject(object.item, nullptr, 1));
    EXPECT_EQ(nullptr, cJSON_AddLongLongToObject(nullptr, "x", 1));
    EXPECT_EQ("{\"n\":9007199254740995}", object.Print()) << "the object is unchanged";

    Json copy(cJSON_Duplicate(added, 0));
    // The copy made with recurse 0 has numberkind 0, like a number made from a double.
    EXPECT_EQ(0, copy.item->numberkind) << "a duplicate has no 64-bit value";
}

TEST(JsonLongLong, SettingANewNumberDropsThe64BitValue)
{
    Json json(cJSON_Parse("{\"n\":9007199254740993}"));
    // Setting 2.5 must replace the stored 64-bit digits, or printing would still show
    // 9007199254740993.
    cJSON_SetNumberValue(cJSON_GetObjectItem(json.item, "n"), 2.5);
    EXPECT_EQ("{\"n\":2.5}", json.Print());
}

}  // namespace
