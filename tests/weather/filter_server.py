"""A stand-in for the GRIB filter service on 127.0.0.1 over HTTPS, for the download tests.
Usage: filter_server.py FOLDER. Makes a self-signed certificate for 127.0.0.1 with openssl,
answers every request, 1.25 s after it came, with the HTTP status written in FOLDER/status
(500 when missing), logs
each request's path to FOLDER/asked.log and writes {"port", "cert"} to FOLDER/ready when it
listens. Ends when FOLDER/stop appears or its standard input closes."""
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time

folder = sys.argv[1]
cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
               check=True, capture_output=True)
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with lock:
            with open(os.path.join(folder, "asked.log"), "a") as f:
                f.write(self.path + "\n")
        try:
            status = int(open(os.path.join(folder, "status")).read().strip())
        except (OSError, ValueError):
            status = 500
        # The answers come slowly, so that a failed download ends between two of the update's
        # 2-second looks (after 1.25 s for a rate limit, about 5 s for four failed probes).
        time.sleep(1.25)
        body = b"the filter broke" if status != 429 else b"Over Rate Limit"
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(cert, key)
server.socket = ctx.wrap_socket(server.socket, server_side=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
with open(os.path.join(folder, "ready.part"), "w") as f:
    json.dump({"port": server.server_address[1], "cert": cert}, f)
os.rename(os.path.join(folder, "ready.part"), os.path.join(folder, "ready"))
sys.stdin.read()
server.shutdown()
