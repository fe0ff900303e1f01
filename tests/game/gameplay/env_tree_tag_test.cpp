// The environment-tree tags of a location model: what a tag name reads as, which tree model its
// number picks and which season's material its tree name asks for.
#include "gameplay/env_tree_tag.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using grv::envTreeModelIndex;
using grv::envTreeSeason;
using grv::parseEnvTreeTag;

struct TagCase {
    std::string name;
    bool reads;
    std::string tree;
    std::int32_t number;
};

TEST(EnvTreeTag, NamesReadAsTreeAndNumber) {
    const std::string longest(grv::kMaxTreeNameLength, 'w');
    const TagCase cases[] = {
        {"tag_env_tree_winter_1", true, "winter", 1},
        {"tag_env_tree_autumn_0", true, "autumn", 0},
        {"tag_env_tree_oak_5", true, "oak", 5},
        // The read stops at the number: what follows it is not looked at.
        {"tag_env_tree_pine_2_left", true, "pine", 2},
        {"tag_env_tree_" + longest + "_3", true, longest, 3},
        // A name one longer than the bound, a negative number, none at all, and the rest.
        {"tag_env_tree_" + longest + "w_3", false, "", 0},
        {"tag_env_tree_winter_-1", false, "", 0},
        {"tag_env_tree_winter", false, "", 0},
        {"tag_env_tree_winter_", false, "", 0},
        {"tag_env_tree_winter_two", false, "", 0},
        {"tag_env_tree_winter_99999999999", false, "", 0},
        {"tag_env_tree", false, "", 0},
        {"tag_planet_tree_1", false, "", 0},
        {"", false, "", 0},
    };
    for (const TagCase& c : cases) {
        const std::optional<grv::EnvTreeTag> tag = parseEnvTreeTag(c.name);
        ASSERT_EQ(tag.has_value(), c.reads) << c.name;
        if (!tag)
            continue;
        EXPECT_EQ(tag->tree, c.tree) << c.name;
        EXPECT_EQ(tag->number, c.number) << c.name;
    }
}

TEST(EnvTreeTag, NumbersPickTheModelsAndLargerOnesNone) {
    // 0 and 1 both pick the first of four models; 5 would be a fifth.
    const std::int32_t expected[] = {0, 0, 1, 2, 3, -1, -1};
    for (std::int32_t number = 0; number < 7; ++number)
        EXPECT_EQ(envTreeModelIndex(number, 4), expected[number]) << number;
    EXPECT_EQ(envTreeModelIndex(1, 0), -1);
}

TEST(EnvTreeTag, TreeNamesPickTheSeason) {
    EXPECT_EQ(envTreeSeason("winter"), 2);
    EXPECT_EQ(envTreeSeason("winterfir"), 2);
    EXPECT_EQ(envTreeSeason("autumn"), 1);
    EXPECT_EQ(envTreeSeason("oak"), 0);
    EXPECT_EQ(envTreeSeason("summer"), 0);
    EXPECT_EQ(envTreeSeason(""), 0);
}

} // namespace
