// The location model's environment-tree tags: "tag_env_tree_<tree>_<number>", where the tree
// name tells the season's look ("winter", "autumn", anything else summer) and the fruit's tree,
// and the number picks the tree model. The world pass and the fruit spawner read them alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace grv {

struct EnvTreeTag {
    std::string tree;
    std::int32_t number = 0;
};

// The longest tree name a tag may carry.
inline constexpr std::size_t kMaxTreeNameLength = 63;

// The name with every "_" read as a blank, then as "tag env tree <tree> <number>". None when it
// does not read so, when the tree name is longer than kMaxTreeNameLength, or when the number is
// below 0 or beyond an int32.
std::optional<EnvTreeTag> parseEnvTreeTag(const std::string& tagName);
// The same for "tag <kind> tree <tree> <number>" ("env", "planet").
std::optional<EnvTreeTag> parseTreeTag(const std::string& tagName, const std::string& kind);

// The tree model a tag's number picks: the number less 1 when above 0 (0 and 1 both pick the
// first), -1 when that is beyond the count of models.
std::int32_t envTreeModelIndex(std::int32_t number, std::int32_t modelCount);

// What an env-tree tag asks for: the tree model's index among modelCount and its season (as
// envTreeSeason). None when the tag does not read as a tree tag or names no model.
struct EnvTreePick {
    std::int32_t index = 0;
    std::int32_t season = 0;
};
std::optional<EnvTreePick> pickEnvTree(const std::string& tagName, std::int32_t modelCount);

// The tree material by the tree name: 2 winter, 1 autumn, 0 summer (the order the level keeps
// its three tree materials in).
std::int32_t envTreeSeason(const std::string& tree);

} // namespace grv
