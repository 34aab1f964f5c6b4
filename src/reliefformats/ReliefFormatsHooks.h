// The hooks that the relief file formats fill (packed reliefs, pictures, meshes).
#pragma once

namespace zevo {

void RegisterReliefFormatsHooks();

}  // namespace zevo
