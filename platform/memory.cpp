/*
 * Reads glibc's allocator counters where mallinfo2 exists (2.33 on); elsewhere it reports 0.
 */
#include "platform/memory.h"

#include <malloc.h>

namespace platform {

size_t HeapBytesInUse() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

}  // namespace platform
