// The tag and version check that opens the database and ignore-list files.

#include "engine/storage/FileHeader.h"
#include "platform/StreamErrors.h"
#include "util/ValueBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

using namespace qv;

namespace {

// Content of which only the first Good bytes can be read; then Fail raises, or the content ends.
struct LimitedSource : ByteSource
{
    std::string Bytes;
    // The default is larger than any content, so min() in Read picks the full length of Bytes and
    // nothing is cut short.
    std::size_t Good = std::string::npos;
    std::function<void()> Fail;
    std::size_t Pos = 0;

    std::size_t Read(void* data, std::size_t size) override
    {
        const std::size_t end = std::min(Bytes.size(), Good);
        // A read that crosses the limit first returns the bytes before it; Fail is called only by
        // a read that starts at the limit. With Good = 3, three bytes are handed out and the next
        // call throws.
        if (Pos == end && Fail)
            Fail();
        const std::size_t n = std::min(size, end - Pos);
        std::memcpy(data, Bytes.data() + Pos, n);
        Pos += n;
        return n;
    }
};

std::string Header(const std::string& tag, std::int32_t version)
{
    return qvtest::Values([&](ValueWriter& w) {
        w.WriteString(tag);
        w.WriteInteger(version);
        w.WriteListBegin();
    });
}

bool Check(LimitedSource& source)
{
    ValueReader reader(source);
    return ReadFileHeader(reader, "tw_sl", 1000);
}

} // namespace

TEST(FileHeader, ContentDecidesWhetherTheHeaderIsRight)
{
    struct Case
    {
        const char* Name;
        std::string Bytes;
        bool Right;
    };
    const std::string valid = Header("tw_sl", 1000);
    // The same tag with a four-byte length: 0x0C, the length 5, five letters. substr(7) drops the
    // short form and keeps the version and the list start. The explicit 10 is needed because the
    // literal holds zero bytes.
    const std::string longTag = std::string("\x0C\x05\x00\x00\x00tw_sl", 10) + valid.substr(7);
    const std::string versionAsString = qvtest::Values([](ValueWriter& w) {
        w.WriteString("tw_sl");
        w.WriteString("1000");
    });
    const Case cases[] = {
        {"valid", valid, true},
        {"other tag", Header("tw_db", 1000), false},
        {"tag of another length", Header("tw_slx", 1000), false},
        {"tag as a long string", longTag, false},
        {"other version", Header("tw_sl", 999), false},
        {"version of another kind", versionAsString, false},
        {"shorter than the tag", valid.substr(0, 6), false},
        {"ends before the version", valid.substr(0, 7), false},
        {"ends inside the version", valid.substr(0, 9), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        LimitedSource source;
        source.Bytes = c.Bytes;
        EXPECT_EQ(Check(source), c.Right) << c.Name;
    }
}

TEST(FileHeader, ARefusedReadPassesOnWhereverItHappens)
{
    // The limits fall before the first byte, inside the tag, right before the version (2 + 5 = 7)
    // and between the version's kind byte and its value.
    for (const std::size_t good : {0, 3, 7, 8}) {
        LimitedSource source;
        source.Bytes = Header("tw_sl", 1000);
        source.Good = good;
        source.Fail = [] { throw EFileReadError(); };
        EXPECT_THROW(Check(source), EFileReadError) << "after " << good << " bytes";
    }
}

TEST(FileHeader, DamageInTheFirstBytesPassesOnAfterThemTheHeaderIsWrong)
{
    LimitedSource source;
    source.Bytes = Header("tw_sl", 1000);
    source.Fail = [] { throw EDecompressionError(); };
    source.Good = 3;
    EXPECT_THROW(Check(source), EDecompressionError);

    // The first check moved the position, so the source is rewound for the second one. Eight bytes
    // cover the tag and the version's kind byte, so the damage now lies inside the version.
    source.Pos = 0;
    source.Good = 8;
    EXPECT_FALSE(Check(source));
}
