// Anchor of the game library; the game's subsystems add their own sources beside it.
namespace grv {
int libraryAnchor() {
    return 0;
}
} // namespace grv
