// The lead-in and its cache file: written, read back at any place, a damaged or foreign file
// ignored and written anew, links and other files that are not ours left alone.
#include "kit_fixture.h"
#include "particles/kit_internal.h"
#include "support/test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

using kittest::centre;
using kittest::draw;
using kittest::Kit;
using kittest::text;

// rain and hail have an interval that starts above 0, which gives them a lead-in: for rain 50 % of
// 1000 ms, so 500 ms or ten steps at 20 fps. plain names no interval and has none. hail shares
// rain's rate and life but differs in interval, area and speed, which is enough to give its cache
// file another signature.
const std::string kEffects = R"(<particles version="1">
  <atlas image="a.png" width="16" height="16">
    <frame name="dot" x="0" y="0" width="16" height="16"/>
  </atlas>
  <emitter name="rain" duration="1000" interval="50 100" fps="20">
    <layer texture="dot" rate="30" life="300 900" area="5 0 5" speed="1 3" spread="30"/>
  </emitter>
  <emitter name="hail" duration="1000" interval="40 100" fps="20">
    <layer texture="dot" rate="30" life="300 900"/>
  </emitter>
  <emitter name="plain"><layer texture="dot"/></emitter>
</particles>)";

class LeadIn : public Kit {
protected:
    // Makes the reference the tests compare with: one rain emitter is taken to the end of its
    // lead-in with a cache file of its own, "fresh". The path in cache is left without a file, so
    // each test decides what lies there first.
    void SetUp() override {
        Kit::SetUp();
        file = open(kEffects);
        ASSERT_NE(file, 0) << log;
        cache = folder.path() + "/mp0";
        // What a clean lead-in draws and writes.
        const std::int32_t e = ptc::loadEmitter(file, "rain");
        ASSERT_EQ(ptc::toLeadInEnd(e, 1.0, (folder.path() + "/fresh").c_str()), ptc::kSuccess);
        fresh = text(draw(e));
        freshBytes = testsupport::readFile(folder.path() + "/fresh");
        ptc::unloadEmitter(e);
        ASSERT_FALSE(freshBytes.empty());
        // Guards the comparisons with fresh: two empty pictures would be equal and prove nothing.
        ASSERT_NE(fresh.find("group"), std::string::npos);
    }
    std::int32_t rain() { return ptc::loadEmitter(file, "rain"); }
    std::int32_t file = 0;
    testsupport::TempFolder folder;
    std::string cache;
    std::string fresh;
    std::string freshBytes;
};

TEST_F(LeadIn, TheCacheIsWrittenThenReadBackAtAnyPlace) {
    const std::int32_t first = rain();
    // Set beforehand so that the check below shows the call clearing it.
    ptc::setInterrupt(first, true);
    ASSERT_EQ(ptc::toLeadInEnd(first, 1.0, cache.c_str()), ptc::kSuccess);
    EXPECT_FALSE(ptc::getInterrupt(first));
    // The lead-in ends where the interval starts, at 50 % of 1000 ms.
    EXPECT_GE(ptc::getPlayPosition(first), 500.0);
    EXPECT_TRUE(ptc::isInsideInterval(first));
    EXPECT_EQ(text(draw(first)), fresh);
    struct stat info {};
    // lstat looks at the path itself, so a link there would be seen as a link.
    ASSERT_EQ(::lstat(cache.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A different emitter and path gave the same bytes, so neither has a part in the content.
    EXPECT_EQ(testsupport::readFile(cache), freshBytes);

    // Another emitter of the signature elsewhere, at twice the scale: the same particles,
    // moved and scaled with it.
    const std::int32_t second = rain();
    // The file was written by an emitter at the origin with scale 1. Read back here, a particle at
    // x = 1.5 has to show at 100 + 2 * 1.5 = 103, while z is just doubled.
    const ptc::Vector3 there{100, 0, 0};
    ptc::setPosition(second, &there);
    ptc::setScale(second, 2.0f);
    ASSERT_EQ(ptc::toLeadInEnd(second, 1.0, cache.c_str()), ptc::kSuccess);
    const kittest::Drawn a = draw(first);
    const kittest::Drawn b = draw(second);
    // Has to stop the test on a difference, as the loop indexes both lists by the size of one.
    ASSERT_EQ(a.quads.size(), b.quads.size());
    for (std::size_t i = 0; i < a.quads.size(); ++i) {
        EXPECT_NEAR(centre(b.quads[i]).x, 100.0f + 2.0f * centre(a.quads[i]).x, 1e-3f);
        EXPECT_NEAR(centre(b.quads[i]).z, 2.0f * centre(a.quads[i]).z, 1e-3f);
    }
    // Neither writing a new cache file nor reading a good one is worth a message.
    EXPECT_EQ(log, "");

    // It really is read: a particle moved in the file (check sum mended) shows up moved.
    std::string bytes = testsupport::readFile(cache);
    // The x of the first particle is at byte 72.
    const std::size_t firstX = 48 + 12 + 12; // header, layer head, birth and life
    float x;
    // Copied byte by byte, since a float read through a cast pointer into a char buffer would
    // break the aliasing rules.
    std::memcpy(&x, bytes.data() + firstX, 4);
    x += 1000.0f;
    std::memcpy(bytes.data() + firstX, &x, 4);
    ptc::detail::Hasher sum;
    // The last 8 bytes hold the sum itself and stay out of it.
    sum.bytes(bytes.data(), bytes.size() - 8);
    // The sum is stored lowest byte first. Without this step the changed file would be ignored for
    // its check sum and the particle would be back in its simulated place.
    for (int i = 0; i < 8; ++i)
        bytes[bytes.size() - 8 + i] = char(sum.value >> (8 * i));
    ::unlink(cache.c_str());
    testsupport::writeFile(cache, bytes);
    const std::int32_t third = rain();
    ASSERT_EQ(ptc::toLeadInEnd(third, 1.0, cache.c_str()), ptc::kSuccess);
    // third stands at the origin with scale 1, as first did when a was drawn, so the two differ by
    // just the 1000 added in the file.
    EXPECT_NEAR(centre(draw(third).quads[0]).x, centre(a.quads[0]).x + 1000.0f, 1e-3f);
    EXPECT_EQ(log, "");

    // The cache file is good at this point, so the failure comes from the second argument: 0 and
    // 101 are both refused.
    EXPECT_EQ(ptc::toLeadInEnd(third, 0.0, cache.c_str()), ptc::kFailure);
    EXPECT_EQ(ptc::toLeadInEnd(third, 101.0, cache.c_str()), ptc::kFailure);
}

TEST_F(LeadIn, ADamagedOrForeignCacheIsIgnoredAndWrittenAnew) {
    // Gives a well-formed cache file with a correct check sum that belongs to another signature.
    const std::int32_t hail = ptc::loadEmitter(file, "hail");
    const std::string hailCache = folder.path() + "/hail";
    ASSERT_EQ(ptc::toLeadInEnd(hail, 1.0, hailCache.c_str()), ptc::kSuccess);
    std::string flipped = freshBytes;
    // The exclusive or turns over one bit, so the byte changes whatever it held, for example 0x41
    // to 0x61.
    flipped[flipped.size() / 2] ^= 0x20;
    std::string manyParticles = freshBytes;
    // With 255 in it the count no longer fits the room for 100 particles that the definition
    // further down gives.
    manyParticles[48 + 8] = char(0xFF); // the count of the first layer
    // bytes is what lies at the cache path before the call, and reason is a part of the message
    // the log must then hold.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The reasons show the order of the checks. The text is long enough to pass the size check
    // that stops the empty file, and is refused as no lead-in before its check sum matters. hail's
    // file passes the check sum and fails on the signature. Cutting 9 bytes takes the whole sum
    // and one byte of content.
    const Case cases[] = {
        {"flipped byte", flipped, "check sum mismatch"},
        {"truncated", freshBytes.substr(0, freshBytes.size() - 9), "check sum mismatch"},
        {"trailing byte", freshBytes + "x", "check sum mismatch"},
        {"empty", "", "wrong size"},
        {"text", "snow flakes and rain drops all over the place, sixty bytes long", "not a lead"},
        {"another emitter's", testsupport::readFile(hailCache), "state of another emitter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise the message of an earlier case could satisfy the checks of this one.
        log.clear();
        ::unlink(cache.c_str());
        testsupport::writeFile(cache, c.bytes);
        const std::int32_t e = rain();
        // A bad cache file is no failure of the call: the lead-in is simulated instead.
        ASSERT_EQ(ptc::toLeadInEnd(e, 1.0, cache.c_str()), ptc::kSuccess);
        EXPECT_EQ(text(draw(e)), fresh);
        EXPECT_NE(log.find("ptc::toLeadInEnd() Cache file '" + cache + "' ignored ("),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
        EXPECT_NE(log.find("written anew"), std::string::npos) << log;
        // The whole file is replaced, so the trailing byte of the third case is gone too.
        EXPECT_EQ(testsupport::readFile(cache), freshBytes);
        ptc::unloadEmitter(e);
    }
    // A count above the layer's room is refused even with a mended check sum.
    std::string mended = manyParticles;
    ptc::detail::Hasher sum;
    sum.bytes(mended.data(), mended.size() - 8);
    for (int i = 0; i < 8; ++i)
        mended[mended.size() - 8 + i] = char(sum.value >> (8 * i));
    std::vector<std::uint8_t> raw(mended.begin(), mended.end());
    ptc::detail::EmitterDefinition definition;
    definition.layers.resize(1);
    // Handed to the decoder directly, as this limit has to be a known one.
    definition.layers[0].max = 100;
    ptc::detail::SimulationState state;
    std::string reason;
    std::int32_t signature;
    std::uint64_t hash;
    // Signature and hash are taken from the file's own header, at bytes 8 and 12. Those checks
    // then pass, and the refusal can come from nothing but the layer values.
    std::memcpy(&signature, raw.data() + 8, 4);
    std::memcpy(&hash, raw.data() + 12, 8);
    EXPECT_FALSE(ptc::detail::decodeLeadIn(raw.data(), raw.size(), definition, signature, hash,
                                           state, reason));
    EXPECT_EQ(reason, "bad layer values");
}

TEST_F(LeadIn, LinksAndFilesThatAreNotOursAreNeitherFollowedNorReplaced) {
    const std::string target = folder.path() + "/target";
    testsupport::writeFile(target, "keep");
    ASSERT_EQ(::symlink(target.c_str(), cache.c_str()), 0);
    const std::string dangling = folder.path() + "/mp1";
    const std::string nowhere = folder.path() + "/nowhere";
    // Opening this link for writing with creation allowed would make the file "nowhere", which the
    // last check looks for.
    ASSERT_EQ(::symlink(nowhere.c_str(), dangling.c_str()), 0);
    const std::string fifo = folder.path() + "/mp2";
    // A plain open of a pipe without a partner blocks, so a careless read of this path would hang
    // the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    for (const std::string& path : {cache, dangling, fifo}) {
        SCOPED_TRACE(path);
        log.clear();
        const std::int32_t e = rain();
        ASSERT_EQ(ptc::toLeadInEnd(e, 1.0, path.c_str()), ptc::kSuccess);
        EXPECT_EQ(text(draw(e)), fresh);
        // Here the message is "not used", not "ignored" and "written anew": the call leaves the
        // path as it is.
        EXPECT_NE(log.find("Cache file '" + path + "' not used ("), std::string::npos) << log;
        ptc::unloadEmitter(e);
    }
    // The log was cleared at the start of each pass, so it now holds the messages for the pipe
    // alone.
    EXPECT_NE(log.find("not a regular file"), std::string::npos) << log;
    EXPECT_EQ(testsupport::readFile(target), "keep");
    struct stat info {};
    ASSERT_EQ(::lstat(cache.c_str(), &info), 0);
    // Still a link, so it was not replaced by a regular file either.
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(::lstat(nowhere.c_str(), &info), 0) << "nothing written through the link";
}

TEST_F(LeadIn, WithoutALeadInTheEmitterOnlyRestarts) {
    const std::int32_t e = ptc::loadEmitter(file, "plain");
    EXPECT_FALSE(ptc::hasLeadIn(e));
    // Moves the emitter off 0 first, so that the position checked below proves a restart.
    ptc::updateEmitter(e, 300.0);
    ASSERT_EQ(ptc::toLeadInEnd(e, 1.0, cache.c_str()), ptc::kSuccess);
    EXPECT_DOUBLE_EQ(ptc::getPlayPosition(e), 0.0);
    EXPECT_TRUE(draw(e).quads.empty());
    struct stat info {};
    // With no lead-in there is no state to save, and no file appears.
    EXPECT_NE(::lstat(cache.c_str(), &info), 0);
    // And without a cache file the lead-in is simulated all the same.
    const std::int32_t r = rain();
    ASSERT_EQ(ptc::toLeadInEnd(r, 1.0, nullptr), ptc::kSuccess);
    EXPECT_EQ(text(draw(r)), fresh);
}

} // namespace
