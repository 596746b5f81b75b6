// Placeholder until the main window lands.
namespace {
[[maybe_unused]] int placeholder = 0;
}
