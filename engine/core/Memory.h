// Giving freed heap memory back to the system.
#pragma once

namespace engine {

// Hands the pages of the heap's freed small blocks back to the system. The C library keeps
// them for reuse otherwise, so a burst of work that freed megabytes of small blocks (the notes
// of a music track) would leave the process that much larger. Costs a walk over the heap's free
// blocks; call it after such a burst, not per frame. Does nothing where the allocator has no
// such call.
void ReturnFreedMemory();

}  // namespace engine
