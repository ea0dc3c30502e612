// Where the game finds its shipped resources.
namespace app {
const char* resourceRoot() { return TM_RES_ROOT; }
}  // namespace app
