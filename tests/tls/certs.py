"""A test certificate authority and the host certificates the TLS tests need, made with the
openssl command at test time (nothing is committed): a good one for localhost and 127.0.0.1, one
for another name, an expired one and a self-signed one."""
import os
import subprocess

CA_NAME = "Pelko Test Root CA"


def _run(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True)


def make(directory):
    """Makes the files in `directory`; returns a dict of name -> path."""
    os.makedirs(directory, exist_ok=True)
    d = directory
    with open(os.path.join(d, "ca.cnf"), "w") as f:
        f.write(f"""[ca]
default_ca = test
[test]
dir = {d}
database = {d}/index.txt
serial = {d}/serial
new_certs_dir = {d}
certificate = {d}/ca.pem
private_key = {d}/ca.key
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[any]
commonName = supplied
[host]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
""")
    open(os.path.join(d, "index.txt"), "w").close()
    with open(os.path.join(d, "serial"), "w") as f:
        f.write("1000\n")
    _run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
         "-days", "30", "-subj", f"/CN={CA_NAME}", "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=d)

    def host(name, cn, san, start=None, end=None):
        _run("req", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key", "-out",
             f"{name}.csr", "-subj", f"/CN={cn}", "-addext", f"subjectAltName={san}", cwd=d)
        dates = ["-startdate", start, "-enddate", end] if start else ["-days", "30"]
        _run("ca", "-batch", "-config", "ca.cnf", "-extensions", "host", "-in", f"{name}.csr",
             "-out", f"{name}.pem", "-notext", *dates, cwd=d)

    host("good", "localhost", "DNS:localhost,IP:127.0.0.1")
    host("wrongname", "other.example", "DNS:other.example")
    host("expired", "localhost", "DNS:localhost,IP:127.0.0.1", "20200101000000Z",
         "20210101000000Z")
    _run("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "selfsigned.key", "-out",
         "selfsigned.pem", "-days", "30", "-subj", "/CN=localhost", "-addext",
         "subjectAltName=DNS:localhost,IP:127.0.0.1", cwd=d)
    out = {"ca": os.path.join(d, "ca.pem")}
    for name in ("good", "wrongname", "expired", "selfsigned"):
        out[name] = (os.path.join(d, f"{name}.pem"), os.path.join(d, f"{name}.key"))
    return out


def fingerprint(pem):
    r = subprocess.run(["openssl", "x509", "-in", pem, "-noout", "-fingerprint", "-sha256"],
                       check=True, capture_output=True, text=True)
    return r.stdout.strip().split("=", 1)[1].replace(":", "")
