"""A small multicast DNS responder for tests: answers PTR questions for the service types it
holds with PTR, SRV, TXT and A records, and can say goodbye to a service. Meant to run only
inside a network namespace the test made, where multicast stays on its loopback."""
import socket
import struct
import threading

GROUP, PORT = "224.0.0.251", 5353


def name(text):
    out = b""
    for label in text.rstrip(".").split("."):
        raw = label.encode()
        out += bytes([len(raw)]) + raw
    return out + b"\0"


def rr(owner, rtype, ttl, data):
    return name(owner) + struct.pack("!HHIH", rtype, 0x8001 if rtype != 12 else 1, ttl, len(data)) + data


class Service:
    def __init__(self, instance, stype, host, addresses, port, txt):
        self.instance, self.stype, self.host = instance, stype, host
        self.addresses, self.port, self.txt = addresses, port, txt

    def full(self):
        return self.instance + "." + self.stype

    def records(self, ttl=120):
        txt = b"".join(bytes([len(t.encode())]) + t.encode() for t in self.txt) or b"\0"
        out = [rr(self.stype, 12, 4500 if ttl else 0, name(self.full())),
               rr(self.full(), 33, ttl, struct.pack("!HHH", 0, 0, self.port) + name(self.host)),
               rr(self.full(), 16, ttl, txt)]
        out += [rr(self.host, 1, ttl, socket.inet_aton(a)) for a in self.addresses]
        return out


def response(records):
    return struct.pack("!HHHHHH", 0, 0x8400, 0, 1, 0, len(records) - 1) + b"".join(records)


def questions(msg):
    """The (name, type) questions of a query; [] for anything else."""
    if len(msg) < 12:
        return []
    _, flags, qd = struct.unpack("!HHH", msg[:6])
    if flags & 0x8000:
        return []
    out, at = [], 12
    try:
        for _ in range(qd):
            labels = []
            while msg[at]:
                n = msg[at]
                labels.append(msg[at + 1:at + 1 + n].decode())
                at += 1 + n
            qtype = struct.unpack("!H", msg[at + 1:at + 3])[0]
            at += 5
            out.append((".".join(labels).lower() + ".", qtype))
    except (IndexError, UnicodeDecodeError, struct.error):
        return []
    return out


class Responder:
    def __init__(self, services):
        self.services = list(services)
        self.queries = 0
        self.s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
        self.s.bind(("0.0.0.0", PORT))
        self.s.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP,
                          socket.inet_aton(GROUP) + socket.inet_aton("0.0.0.0"))
        self.s.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_LOOP, 1)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                msg, sender = self.s.recvfrom(9000)
            except OSError:
                return
            asked = questions(msg)
            if asked:
                self.queries += 1
            for qname, qtype in asked:
                for svc in self.services:
                    if qtype == 12 and qname == svc.stype.lower():
                        self.send(svc.records(), sender)

    def send(self, records, sender=None):
        to = sender if sender and sender[1] != PORT else (GROUP, PORT)
        self.s.sendto(response(records), to)

    def goodbye(self, svc):
        self.services.remove(svc)
        self.send([rr(svc.stype, 12, 0, name(svc.full()))])

    def close(self):
        self.s.close()
