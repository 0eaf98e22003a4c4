// The allocator's pages by thread: read while other threads map, unmap, start and end, the way
// the memory line reads them beside the window's painters, it neither crashes nor loses its
// figures.
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <pthread.h>
#include <sys/mman.h>
#include <thread>
#include <vector>

#include "allocator_census.h"

class AllocatorCensusTest : public QObject {
  Q_OBJECT

 private slots:
  void namesItsThreads();
  void readsWhileOthersMapAndUnmap();
};

void AllocatorCensusTest::namesItsThreads() {
#ifndef NAVORIN_MIMALLOC
  QSKIP("the allocator is not mimalloc in this build");
#endif
  std::atomic<bool> hold{true};
  std::vector<void*> kept;
  std::thread painter([&] {
    pthread_setname_np(pthread_self(), "census-painter");
    for (int i = 0; i < 4000; ++i) kept.push_back(std::malloc(1000));
    while (hold) std::this_thread::yield();
  });
  while (kept.size() < 4000) std::this_thread::yield();
  QByteArray figures = allocatorPagesByThread();
  hold = false;
  painter.join();
  for (void* p : kept) std::free(p);
  QVERIFY2(figures.startsWith("; the allocator's resident pages by thread, "), figures.constData());
  QVERIFY2(figures.contains(" census-painter "), figures.constData());
}

void AllocatorCensusTest::readsWhileOthersMapAndUnmap() {
  std::atomic<bool> stop{false};
  std::vector<std::thread> churn;
  for (int k = 0; k < 4; ++k)
    churn.emplace_back([&stop, k] {
      unsigned seed = static_cast<unsigned>(k);
      while (!stop) {
        // Each round a thread of its own, so that its segments are left behind as it ends.
        std::thread round([&seed] {
          std::vector<void*> blocks;
          for (int i = 0; i < 300; ++i) {
            unsigned r = rand_r(&seed);
            blocks.push_back(std::malloc(r % 4 == 0 ? r % (24u << 20) : 16 + r % 70000));
          }
          for (void* p : blocks) std::free(p);
          void* m = mmap(nullptr, 40 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
          if (m != MAP_FAILED) munmap(m, 40 << 20);
        });
        round.join();
      }
    });
  int read = 0;
  for (int i = 0; i < 150; ++i) {
    QByteArray figures = allocatorPagesByThread();
    if (!figures.isEmpty()) {
      QVERIFY2(figures.startsWith("; the allocator's resident pages by thread, "), figures.constData());
      ++read;
    }
  }
  stop = true;
  for (auto& t : churn) t.join();
#ifdef NAVORIN_MIMALLOC
  QCOMPARE(read, 150);
#else
  QCOMPARE(read, 0);
#endif
}

QTEST_GUILESS_MAIN(AllocatorCensusTest)
#include "allocator_census_test.moc"
