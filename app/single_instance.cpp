/*
 * Keeps one running copy per settings file through a local socket whose name is a hash of the
 * settings path. claim first tries that name as a client: if a copy answers it is sent "show",
 * otherwise this process listens under the name itself. grab is the other client and sends one
 * "grab <path>" line, then reads one line back. On the listening side acceptConnections passes
 * peers to readLines, which handles these newline-ended requests. Both ends compare the peer's
 * user id with their own before a line is exchanged.
 */
#include "single_instance.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalSocket>
#include <sys/socket.h>
#include <unistd.h>

long long peerUid(qintptr fd) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  if (fd < 0 || ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return -1;
  return static_cast<long long>(cred.uid);
}

namespace {
// A failed look-up gives -1, which no user id widened to long long can equal, so an unknown peer
// counts as another user.
bool sameUser(qintptr fd) { return peerUid(fd) == static_cast<long long>(::getuid()); }
}  // namespace

QString SingleInstance::serverNameFor(const QString& settingsFile) {
  // Symbolic links resolved: a file reached through a linked folder is the same file. A file
  // not made yet is named by its folder's resolved path.
  const QFileInfo info(settingsFile);
  QString absolute = info.canonicalFilePath();
  if (absolute.isEmpty()) {
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    absolute = folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
  }
  absolute = absolute.toLower();
  QByteArray hash = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha1).toHex();
  // Sixteen hex digits are the first 8 bytes of the digest. The name stays short however long the
  // path is, as Unix socket paths have a small length limit.
  return QStringLiteral("navorin-") + QString::fromLatin1(hash.left(16));
}

SingleInstance::SingleInstance(const QString& settingsFile, QObject* parent)
    : QObject(parent), name_(serverNameFor(settingsFile)) {}

SingleInstance::~SingleInstance() {
  // With the handler gone, a late grab line would be answered "failed" instead of calling into
  // what the handler captured.
  grab_handler_ = nullptr;
  server_.close();
}

bool SingleInstance::connectToRunning(QLocalSocket& socket, int timeoutMs) {
  socket.connectToServer(name_, QIODevice::ReadWrite);
  if (!socket.waitForConnected(timeoutMs)) return false;
  // A socket of that name put there by another user is not our copy.
  if (!sameUser(socket.socketDescriptor())) {
    socket.abort();
    return false;
  }
  return true;
}

bool SingleInstance::claim() {
  {
    QLocalSocket socket;
    if (connectToRunning(socket, 300)) {
      socket.write("show\n");
      socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      return false;
    }
  }
  // Reached only when no copy of this user answered within 300 ms. A socket file left behind by a
  // crash would make listen fail, so it is removed first.
  QLocalServer::removeServer(name_);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
  // Only this user may connect; peers are checked again when they do.
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  server_.listen(name_);
  return true;
}

void SingleInstance::acceptConnections() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (!sameUser(socket->socketDescriptor())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLines(socket); });
    // Lines that arrived before readyRead was connected may raise no further signal, so they are
    // read here.
    if (socket->bytesAvailable() > 0) readLines(socket);
  }
}

void SingleInstance::readLines(QLocalSocket* socket) {
  // A line that has come only in part stays buffered until the next readyRead.
  while (socket->canReadLine()) {
    QString line = QString::fromUtf8(socket->readLine()).trimmed();
    if (line.startsWith(QStringLiteral("grab "))) {
      QString path = line.mid(5);
      bool saved = grab_handler_ && grab_handler_(path);
      socket->write(saved ? "ok\n" : "failed: the window isn't ready or the file can't be written\n");
      socket->flush();
      socket->disconnectFromServer();
    } else {
      // The flag stays set, so code that connects to showRequested too late can still ask
      // showWasRequested.
      show_requested_ = true;
      emit showRequested();
    }
  }
}

QString SingleInstance::grab(const QString& absolutePath) {
  QLocalSocket socket;
  if (!connectToRunning(socket, 300)) return QString();
  socket.write((QStringLiteral("grab ") + absolutePath + QLatin1Char('\n')).toUtf8());
  socket.waitForBytesWritten(1000);
  if (!socket.canReadLine() && !socket.waitForReadyRead(10000)) return QStringLiteral("failed: no answer");
  // The answer may come in pieces: keep waiting, up to 1 s for each, until the line is whole or
  // nothing more comes.
  while (!socket.canReadLine() && socket.waitForReadyRead(1000)) {
  }
  return QString::fromUtf8(socket.readLine()).trimmed();
}
