"""A small Signal K server on 127.0.0.1 for the client's tests: discovery, the read probe,
access requests and their polls, and a WebSocket stream of deltas, over plain HTTP or TLS
(its certificate can be swapped while it runs). Also makes the test certificates."""
import base64
import datetime
import hashlib
import json
import os
import socket
import ssl
import struct
import threading
import time

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

WS_GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


class Certs:
    """A test CA and certificates written as PEM files into a folder."""

    def __init__(self, folder):
        self.folder = folder
        self.ca_key = ec.generate_private_key(ec.SECP256R1())
        now = datetime.datetime.now(datetime.timezone.utc)
        name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "Navorin test CA")])
        self.ca = (x509.CertificateBuilder().subject_name(name).issuer_name(name)
                   .public_key(self.ca_key.public_key()).serial_number(x509.random_serial_number())
                   .not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(now + datetime.timedelta(days=2))
                   .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
                   .add_extension(x509.KeyUsage(False, False, False, False, False, True, True, False, False), critical=True)
                   .sign(self.ca_key, hashes.SHA256()))
        self.ca_file = os.path.join(folder, "ca.pem")
        with open(self.ca_file, "wb") as f:
            f.write(self.ca.public_bytes(serialization.Encoding.PEM))

    def make(self, label, name="localhost", signed=False, expired=False):
        """(cert file, key file, SHA-256 fingerprint of the DER)."""
        key = ec.generate_private_key(ec.SECP256R1())
        now = datetime.datetime.now(datetime.timezone.utc)
        start, end = (now - datetime.timedelta(days=10), now - datetime.timedelta(days=3)) if expired else \
            (now - datetime.timedelta(hours=1), now + datetime.timedelta(days=1))
        subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, name)])
        b = (x509.CertificateBuilder().subject_name(subject)
             .issuer_name(self.ca.subject if signed else subject)
             .public_key(key.public_key()).serial_number(x509.random_serial_number())
             .not_valid_before(start).not_valid_after(end)
             .add_extension(x509.SubjectAlternativeName([x509.DNSName(name)]), critical=False))
        if signed:
            b = b.add_extension(x509.ExtendedKeyUsage([x509.oid.ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
        cert = b.sign(self.ca_key if signed else key, hashes.SHA256())
        cf, kf = os.path.join(self.folder, label + ".pem"), os.path.join(self.folder, label + ".key")
        with open(cf, "wb") as f:
            f.write(cert.public_bytes(serialization.Encoding.PEM))
        with open(kf, "wb") as f:
            f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                      serialization.NoEncryption()))
        return cf, kf, hashlib.sha256(cert.public_bytes(serialization.Encoding.DER)).hexdigest()


def ws_frame(payload, opcode=1, fin=True):
    n = len(payload)
    head = bytes([(0x80 if fin else 0) | opcode])
    if n < 126:
        head += bytes([n])
    elif n < 65536:
        head += bytes([126]) + struct.pack(">H", n)
    else:
        head += bytes([127]) + struct.pack(">Q", n)
    return head + payload


def delta(lat):
    return json.dumps({"context": "vessels.self", "updates": [{"$source": "fake.1", "timestamp": "2026-01-01T00:00:00Z",
                       "values": [{"path": "navigation.position", "value": {"latitude": lat, "longitude": 11.0}},
                                  {"path": "navigation.speedOverGround", "value": 3.2}]}]}).encode()


class FakeSignalK:
    """secured: every read needs the bearer token handed out by an approved request.
    decide: "approve", "deny", "pending" (never decided); polls_before: polls answered pending first.
    request_reply: (status, json) in place of the usual 202 with an href."""

    def __init__(self, tls=None, secured=False, decide="approve", polls_before=1, token="tok-0123456789abcdef",
                 request_reply=None, ws_port=None, ws_silent=False, discovery=None, stream_first=b"", stream_then=None):
        self.tls = tls  # (cert file, key file) or None
        self.secured, self.decide, self.polls_before, self.token = secured, decide, polls_before, token
        self.request_reply = request_reply
        self.ws_port = ws_port
        self.ws_silent = ws_silent  # takes the stream's upgrade and never answers it
        self.discovery = discovery  # in place of the usual "/signalk" document
        self.stream_first = stream_first  # raw frames sent after the hello of every stream
        self.stream_then = stream_then  # called with the socket in place of the deltas
        self.lock = threading.Lock()
        self.requests = []  # (method, path) of every request
        self.access_bodies = []
        self.auth_seen = []  # the Authorization headers of stream upgrades
        self.polls = 0
        self.revoked = False
        self.streams = []
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(16)
        self.port = self.sock.getsockname()[1]
        self._context()
        threading.Thread(target=self._accept, daemon=True).start()

    def _context(self):
        if self.tls:
            c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            c.load_cert_chain(*self.tls)
            self.ctx = c
        else:
            self.ctx = None

    def set_tls(self, tls):
        """A new certificate (or None: plain); open streams are dropped."""
        with self.lock:
            self.tls = tls
            self._context()
            for s in self.streams:
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
            self.streams = []

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        conn.settimeout(10)
        try:
            with self.lock:
                ctx = self.ctx
            if ctx:
                first = conn.recv(1, socket.MSG_PEEK)
                if first != b"\x16":
                    # Plain HTTP to a TLS port: what a TLS server sends back is no HTTP.
                    conn.recv(65536)
                    conn.sendall(b"\x15\x03\x03\x00\x02\x02\x46")
                    conn.close()
                    return
                conn = ctx.wrap_socket(conn, server_side=True)
            self._http(conn)
        except (OSError, ssl.SSLError, ValueError):
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass

    def _http(self, conn):
        data = b""
        while b"\r\n\r\n" not in data:
            got = conn.recv(4096)
            if not got:
                return
            data += got
            if not data[:1].isalpha():
                # A TLS hello to a plain server: answered as a web server would.
                conn.sendall(b"HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n")
                return
        head, body = data.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        method, path, _ = lines[0].split(" ", 2)
        headers = {}
        for line in lines[1:]:
            k, v = line.split(":", 1)
            headers[k.strip().lower()] = v.strip()
        want = int(headers.get("content-length", "0"))
        while len(body) < want:
            got = conn.recv(4096)
            if not got:
                break
            body += got
        with self.lock:
            self.requests.append((method, path))
        authorized = (not self.secured) or (not self.revoked and headers.get("authorization") == "Bearer " + self.token)
        if headers.get("upgrade", "").lower() == "websocket":
            return self._stream(conn, headers, authorized)
        if path == "/signalk" and self.discovery is not None:
            return self._reply(conn, 200, self.discovery)
        if path == "/signalk":
            scheme = "wss" if (self.tls or self.ws_port) else "ws"
            port = self.ws_port or self.port
            return self._reply(conn, 200, {"endpoints": {"v1": {"version": "1.7.0",
                               "signalk-ws": "%s://elsewhere.example:%d/signalk/v1/stream" % (scheme, port)}},
                               "server": {"id": "fake", "version": "0.0.1"}})
        if path == "/signalk/v1/api/vessels/self":
            return self._reply(conn, 200 if authorized else 401, {} if authorized else {"message": "no"})
        if path == "/signalk/v1/access/requests" and method == "POST":
            with self.lock:
                self.access_bodies.append((headers.get("content-type"), json.loads(body or b"null")))
                n = len(self.access_bodies)
                self.polls = 0
            if self.request_reply:
                return self._reply(conn, *self.request_reply)
            return self._reply(conn, 202, {"state": "PENDING", "href": "/signalk/v1/requests/%d" % n})
        if path.startswith("/signalk/v1/requests/"):
            with self.lock:
                self.polls += 1
                polls = self.polls
            if self.decide == "pending" or polls <= self.polls_before:
                return self._reply(conn, 200, {"state": "PENDING"})
            if self.decide == "deny":
                return self._reply(conn, 200, {"state": "COMPLETED", "accessRequest": {"permission": "DENIED"}})
            self.revoked = False
            return self._reply(conn, 200, {"state": "COMPLETED", "statusCode": 200,
                                           "accessRequest": {"permission": "APPROVED", "token": self.token}})
        return self._reply(conn, 404, {"message": "not here"})

    def _reply(self, conn, status, doc):
        body = json.dumps(doc).encode()
        conn.sendall(b"HTTP/1.1 %d X\r\nContent-Type: application/json\r\nContent-Length: %d\r\nConnection: close\r\n\r\n"
                     % (status, len(body)) + body)

    def _stream(self, conn, headers, authorized):
        with self.lock:
            self.auth_seen.append(headers.get("authorization"))
        if not authorized:
            return self._reply(conn, 401, {"message": "token needed"})
        if self.ws_silent:
            time.sleep(8)
            return
        accept = base64.b64encode(hashlib.sha1((headers["sec-websocket-key"] + WS_GUID).encode()).digest()).decode()
        conn.sendall(("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: %s\r\n\r\n" % accept).encode())
        with self.lock:
            self.streams.append(conn)
        conn.sendall(ws_frame(json.dumps({"name": "fake", "version": "0.0.1", "self": "vessels.urn:mrn:imo:mmsi:1"}).encode()))
        if self.stream_first:
            conn.sendall(self.stream_first)
        if self.stream_then:
            return self.stream_then(conn)
        lat = 55.0
        while True:
            if self.secured and self.revoked:
                conn.sendall(ws_frame(struct.pack(">H", 1008) + b"token revoked", opcode=8))
                return
            lat += 0.0001
            conn.sendall(ws_frame(delta(lat)))
            time.sleep(0.1)
