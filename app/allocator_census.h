// Where the allocator's resident pages lie, by the thread that owns them: mimalloc gives each
// thread a heap of its own, and a thread can walk only its own, so the pages of the core, the
// painters, the pools and the threads that have ended are counted here from the headers of the
// allocator's segments instead. For the developer's memory line only.
#pragma once

#include <QByteArray>

// "; the allocator's resident pages by thread, 145.9 MiB: QSGRenderThread 46.2, ..." with the
// threads of one name summed, those gone ("ended") and the segments no thread owns yet
// ("abandoned"); empty when the allocator is not mimalloc 2.0 or its segments cannot be read.
QByteArray allocatorPagesByThread();
