// A boat's log replayed over TCP on loopback, as a gateway on the boat's network would send it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// Replays a log to whoever connects, a few lines every 50 ms, from the top again at its end.
class Replay : public QObject {
 public:
  explicit Replay(const QString& file, int lines_per_tick = 40) {
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) lines_.append(line.trimmed() + "\r\n");
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) clients_.append(s);
    });
    QObject::connect(&tick_, &QTimer::timeout, this, [this, lines_per_tick] {
      for (QTcpSocket* s : clients_) {
        if (paused_ || s->state() != QAbstractSocket::ConnectedState) continue;
        for (int i = 0; i < lines_per_tick && !lines_.isEmpty(); ++i) s->write(lines_[next_++ % lines_.size()]);
      }
    });
    tick_.start(50);
  }
  bool listen() { return server_.listen(QHostAddress::LocalHost, 0); }
  quint16 port() const { return server_.serverPort(); }
  int lines() const { return int(lines_.size()); }
  // Holds the log back, so that the boat's values stand still.
  void pause(bool paused) { paused_ = paused; }

 private:
  QTcpServer server_;
  QTimer tick_;
  QList<QByteArray> lines_;
  QList<QTcpSocket*> clients_;
  qsizetype next_ = 0;
  bool paused_ = false;
};
