"""A real HTTPS server on 127.0.0.1 for the chart tests: nginx with Range, serving a folder,
with certificates from a test CA that the test makes with openssl. Nothing leaves loopback."""
import datetime
import os
import shutil
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import process_group  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(args, env=None):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)


def wait_for_nginx(proc, ports, folder, seconds=10):
    """Waits until nginx (started with -p folder) accepts on every port; raises with its log."""
    deadline = time.time() + seconds
    for port in ports:
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
                break
            except OSError:
                if time.time() > deadline or proc.poll() is not None:
                    raise RuntimeError("nginx did not start: " + open(os.path.join(folder, "error.log")).read())
                time.sleep(0.05)


class TestCA:
    """A CA and leaf certificates with chosen names and dates."""

    def __init__(self, folder):
        self.dir = folder
        os.makedirs(os.path.join(folder, "newcerts"), exist_ok=True)
        open(os.path.join(folder, "index.txt"), "w").close()
        with open(os.path.join(folder, "serial"), "w") as f:
            f.write("1000\n")
        self.cnf = os.path.join(folder, "ca.cnf")
        with open(self.cnf, "w") as f:
            f.write(f"""[ca]
default_ca = test
[test]
dir = {folder}
database = {folder}/index.txt
new_certs_dir = {folder}/newcerts
serial = {folder}/serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
[leaf]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = $ENV::SAN
""")
        self.cert = os.path.join(folder, "ca.crt")
        self.key = os.path.join(folder, "ca.key")
        run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", self.key, "-out", self.cert,
             "-days", "3", "-subj", "/CN=Navorin Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
             "-addext", "keyUsage=critical,keyCertSign,cRLSign"])

    def leaf(self, name, san="IP:127.0.0.1", start=None, end=None):
        key = os.path.join(self.dir, name + ".key")
        csr = os.path.join(self.dir, name + ".csr")
        crt = os.path.join(self.dir, name + ".crt")
        run(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1"])
        now = datetime.datetime.now(datetime.timezone.utc)
        start = start or now - datetime.timedelta(days=1)
        end = end or now + datetime.timedelta(days=2)
        fmt = "%Y%m%d%H%M%SZ"
        env = dict(os.environ, SAN=san)
        run(["openssl", "ca", "-batch", "-notext", "-config", self.cnf, "-extensions", "leaf", "-cert", self.cert,
             "-keyfile", self.key, "-in", csr, "-out", crt, "-startdate", start.strftime(fmt),
             "-enddate", end.strftime(fmt)], env=env)
        return crt, key

    def self_signed(self, name):
        key = os.path.join(self.dir, name + ".key")
        crt = os.path.join(self.dir, name + ".crt")
        run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", crt, "-days", "2",
             "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"])
        return crt, key


class Nginx:
    """nginx on 127.0.0.1 with one HTTPS server per certificate. `servers` maps a name to
    (cert, key); each gets a free port. /slow/ serves /ENCs/ at a limited rate; /moved/ redirects
    to plain HTTP."""

    def __init__(self, folder, www, servers, rate="300k", extra=None):
        self.extra = extra or {}  # server name -> more nginx lines inside its server block
        self.dir = folder
        os.makedirs(folder, exist_ok=True)
        self.www = www
        self.ports = {name: free_port() for name in servers}
        self.servers = servers
        self.rate = rate
        self.log = os.path.join(folder, "access.log")
        self.proc = None
        self.conf = os.path.join(folder, "nginx.conf")
        self._write_conf()

    def _write_conf(self):
        blocks = []
        for name, (crt, key) in self.servers.items():
            port = self.ports[name]
            blocks.append(f"""
  server {{
    listen 127.0.0.1:{port} ssl;
    ssl_certificate {crt};
    ssl_certificate_key {key};
    root {self.www};
    location /slow/ {{ alias {self.www}/ENCs/; limit_rate {self.rate}; }}
    location = /ENCs/broken500.zip {{ return 500; }}
    location /moved/ {{ return 301 http://127.0.0.1:{port}/ENCs/; }}
    {self.extra.get(name, "")}
  }}""")
        with open(self.conf, "w") as f:
            # Run as root, the workers would drop to "nobody", who can't read the test's folder.
            user = "user root;\n" if os.geteuid() == 0 else ""
            f.write(user + f"""worker_processes 1;
pid {self.dir}/nginx.pid;
error_log {self.dir}/error.log;
events {{ worker_connections 64; }}
http {{
  default_type application/octet-stream;
  access_log {self.log} combined;
  log_format ranged '$status $request_uri range=$http_range ifrange=$http_if_range';
  access_log {self.dir}/ranges.log ranged;
  client_body_temp_path {self.dir}/body;
  proxy_temp_path {self.dir}/proxy;
  fastcgi_temp_path {self.dir}/fastcgi;
  uwsgi_temp_path {self.dir}/uwsgi;
  scgi_temp_path {self.dir}/scgi;
  {''.join(blocks)}
}}
""")

    def start(self):
        nginx = shutil.which("nginx") or "/usr/sbin/nginx"
        self.proc = process_group.start([nginx, "-p", self.dir, "-c", self.conf, "-g", "daemon off;"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_nginx(self.proc, self.ports.values(), self.dir)
        return self

    def stop(self):
        """Ends nginx, its workers with it, even when the master does not end in time."""
        process_group.stop(self.proc)
        self.proc = None

    def vanish(self):
        """The server disappears at once, mid-transfer: its worker and master are killed."""
        process_group.kill(self.proc)
        self.proc = None

    def ranges(self):
        p = os.path.join(self.dir, "ranges.log")
        return open(p).read().splitlines() if os.path.exists(p) else []

    def base(self, name):
        return f"https://127.0.0.1:{self.ports[name]}"
