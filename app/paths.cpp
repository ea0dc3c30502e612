// Where the game finds its shipped resources when it runs from the build tree.
namespace app {
const char* resourceRootDefault() { return TM_RES_ROOT; }
const char* assetDirDefault() { return TM_ASSET_DIR; }
}  // namespace app
