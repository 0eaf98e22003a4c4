// The boat's position as the bridge gives it to the window: a fix the core marks stale is
// stale in the bridge too (the window greys the boat and hides its speed), and it is fresh
// again when the core says so.
#include <QTest>
#include <memory>

#include "core_bridge.h"
#include "scripted_core.h"

class CoreBridgePositionTest : public QObject {
  Q_OBJECT

  static std::string document(const char* position) {
    return std::string(R"({"vessel":{"position":)") + position + R"(,"moving":false}})";
  }

 private slots:
  void staleFollowsTheCore() {
    auto owned = std::make_unique<ScriptedCore>();
    ScriptedCore* core = owned.get();
    CoreBridge bridge(std::move(owned));
    struct Step { const char* position; bool has; bool stale; };
    const Step steps[] = {
        {R"({"value":{"lat":38.97,"lon":-76.48},"stale":false})", true, false},
        {R"({"value":{"lat":38.97,"lon":-76.48},"stale":true})", true, true},
        {R"({"value":{"lat":38.98,"lon":-76.48},"stale":false})", true, false},
        {R"({})", false, false},
    };
    for (const Step& s : steps) {
      core->state = document(s.position);
      bridge.poll();
      QCOMPARE(bridge.hasPosition(), s.has);
      QCOMPARE(bridge.positionStale(), s.stale);
    }
  }
};

QTEST_MAIN(CoreBridgePositionTest)
#include "core_bridge_position_test.moc"
