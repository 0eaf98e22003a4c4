// One running copy per settings file: a local socket named after the settings path. A second
// start asks the running copy to show itself; --grab asks it to save its window to a file.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

class QLocalSocket;

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  using GrabHandler = std::function<bool(const QString& path)>;

  SingleInstance(const QString& settingsFile, QObject* parent = nullptr);
  ~SingleInstance() override;

  static QString serverNameFor(const QString& settingsFile);
  const QString& serverName() const { return name_; }

  // True when this process now owns the name; false when a running copy was asked to show.
  bool claim();
  // The running copy's answer; empty when no copy accepted the connection.
  QString grab(const QString& absolutePath);

  void setGrabHandler(GrabHandler handler) { grab_handler_ = std::move(handler); }
  bool showWasRequested() const { return show_requested_; }

 signals:
  void showRequested();

 private:
  void acceptConnections();
  void readLines(QLocalSocket* socket);
  // Connects to the running copy's socket, and only to one of this user.
  bool connectToRunning(QLocalSocket& socket, int timeoutMs);

  QString name_;
  QLocalServer server_;
  bool show_requested_ = false;
  GrabHandler grab_handler_;
};

// The user id at the other end of a local socket, or -1 when it cannot be told.
long long peerUid(qintptr socketDescriptor);
