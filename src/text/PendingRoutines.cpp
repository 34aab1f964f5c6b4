
namespace zevo {}  // namespace zevo
