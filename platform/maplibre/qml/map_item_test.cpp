// The map item's end: the painters of the cache every map shares stop with the last map, so
// that none is still drawing when the application (and with it Qt's fonts) goes.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <atomic>
#include <memory>

#include "map_item.h"
#include "maplibre/test_app.h"

namespace navorin::maplibre {
namespace {

using testing::ensure_app;

TEST(MapItemEnd, NoPainterWorkRunsOnceTheLastMapHasGone) {
  ensure_app();
  auto first = std::make_unique<MapLibreItem>();
  auto second = std::make_unique<MapLibreItem>();
  auto cache = MapLibreItem::sharedCache();
  // Far more queued work than the workers get through before the maps go.
  auto ran = std::make_shared<std::atomic<int>>(0);
  for (int i = 0; i < 400; ++i)
    cache->pool().start([ran] {
      QThread::msleep(2);
      ++*ran;
    });
  ASSERT_TRUE(cache->begin_job("a picture being painted"));

  // Another map still shows: its work goes on.
  second.reset();
  const int after_one = ran->load();
  QElapsedTimer clock;
  clock.start();
  while (ran->load() == after_one && clock.elapsed() < 10000) QThread::msleep(1);
  EXPECT_GT(ran->load(), after_one);

  first.reset();
  const int after_last = ran->load();
  cache->wait_idle();
  EXPECT_EQ(ran->load(), after_last) << "queued work went on after the last map had gone";
  EXPECT_LT(after_last, 400);

  // A new map paints again, the dropped pictures included.
  auto again = std::make_unique<MapLibreItem>();
  EXPECT_TRUE(cache->begin_job("a picture being painted"));
  cache->end_job("a picture being painted");
  cache->pool().start([ran] { ++*ran; });
  cache->wait_idle();
  EXPECT_EQ(ran->load(), after_last + 1);
}

}  // namespace
}  // namespace navorin::maplibre
