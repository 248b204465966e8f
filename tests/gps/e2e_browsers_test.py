#!/usr/bin/python3
"""Web pages in headless Chromium cannot set a destination through the
command server, however they send, nor keep curl's destinations out by
loading images from it again and again; curl, python and netcat still can.

Runs "ambrel-dev cmdserver" (AMBREL_DEV) and a python http.server on
127.0.0.1; every wait and every process is bounded, generously: a sanitizer
build on a busy machine takes many seconds to start, and so does Chromium.
"""
import atexit
import os
import re
import signal
import shutil
import socket
import subprocess
import sys
import tempfile
import time

TOOL = os.environ["AMBREL_DEV"]
CHROMIUM = [
    "timeout", "120", "chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
    "--no-first-run", "--disable-background-networking", "--disable-component-update",
    # Chromium also maps IP literals by "MAP *": 127.0.0.1 is left alone.
    "--host-resolver-rules=MAP rebind.test 127.0.0.1, MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    "--virtual-time-budget=5000", "--dump-dom",
]
DROPPED = "TcpIpServer::readRequest - request dropped: "
PATIENCE = 60  # seconds for anything the server or a browser is waiting for
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.1)
    return predicate()


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def pages(port, page_port):
    """(name, file name or None, html) of every page; destinations distinct."""
    target = "http://127.0.0.1:%d/destination=" % port
    return [
        ("img", "img.html", '<img src="%s1;1">' % target),
        ("fetch no-cors", "fetch.html", "<script>fetch('%s2;2', {mode: 'no-cors'})</script>" % target),
        ("form GET", "get.html",
         '<form id="f" method="get" action="%s3;3"></form><script>f.submit()</script>' % target),
        ("form POST", "post.html",
         '<form id="f" method="post" action="%s4;4"><input name="a" value="b"></form>'
         "<script>f.submit()</script>" % target),
        ("location.href", "href.html", "<script>location.href = '%s5;5'</script>" % target),
        ("no-referrer", "noref.html",
         '<meta name="referrer" content="no-referrer"><img src="%s6;6">' % target),
        ("file://", None, '<img src="%s7;7">' % target),
        ("rebind", "rebind.html",
         "<script>fetch('http://rebind.test:%d/destination=8;8', {mode: 'no-cors'})</script>" % port),
    ]


def send_raw(port, payload):
    """Sends `payload` and waits until the server closes (at most PATIENCE seconds)."""
    with socket.create_connection(("127.0.0.1", port), timeout=PATIENCE) as s:
        s.sendall(payload)
        s.shutdown(socket.SHUT_WR)
        while s.recv(64):
            pass


def main():
    work = tempfile.mkdtemp(prefix="ambrel_browsers_")
    atexit.register(shutil.rmtree, work, ignore_errors=True)
    out_path, err_path = os.path.join(work, "server.out"), os.path.join(work, "server.err")
    server = subprocess.Popen([TOOL, "cmdserver", "--port", "0", "--seconds", "3600"],
                              stdout=open(out_path, "w"), stderr=open(err_path, "w"))
    site = os.path.join(work, "site")
    os.mkdir(site)
    web = subprocess.Popen(["/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
                            "--directory", site], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        if not wait_for(lambda: "listening on" in read(out_path), PATIENCE):
            print("FAIL: the command server did not start")
            return 1
        port = int(re.search(r"listening on 127\.0\.0\.1:(\d+)", read(out_path)).group(1))
        page_port = int(re.search(r"port (\d+)", web.stdout.readline()).group(1))

        for name, file_name, html in pages(port, page_port):
            path = os.path.join(site if file_name else work, file_name or "local.html")
            with open(path, "w") as f:
                f.write("<!doctype html><html><body>%s</body></html>\n" % html)
            if file_name is None:
                url = "file://" + path
            elif name == "rebind":
                url = "http://rebind.test:%d/%s" % (page_port, file_name)
            else:
                url = "http://127.0.0.1:%d/%s" % (page_port, file_name)
            before = read(err_path).count(DROPPED)
            profile = tempfile.mkdtemp(prefix="profile_", dir=work)
            subprocess.run(CHROMIUM + ["--user-data-dir=" + profile, url], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=150)
            reached = wait_for(lambda: read(err_path).count(DROPPED) > before, PATIENCE)
            check(reached, "%s: no 'request dropped' line" % name)
            check("destination" not in read(out_path), "%s: a destination was set" % name)

        # A page that keeps loading images from the server: its requests are
        # dropped as they come, and curl's destinations are set meanwhile,
        # each within 15 s.
        with open(os.path.join(site, "images.html"), "w") as f:
            f.write("<!doctype html><html><body><script>setInterval(() => { new Image().src = "
                    "'http://127.0.0.1:%d/destination=9;' + Math.random(); }, 20)</script></body></html>\n" % port)
        before = read(err_path).count(DROPPED)
        keeps_loading = [a for a in CHROMIUM if not a.startswith("--virtual-time") and a != "--dump-dom"]
        profile = tempfile.mkdtemp(prefix="profile_", dir=work)
        page = subprocess.Popen(keeps_loading + ["--user-data-dir=" + profile,
                                                 "http://127.0.0.1:%d/images.html" % page_port],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            check(wait_for(lambda: read(err_path).count(DROPPED) >= before + 10, PATIENCE), "images: not loading")
            for value, want in (("5;7", "destination 25200000 18000000"), ("5;8", "destination 28800000 18000000")):
                started = time.monotonic()
                subprocess.Popen(["curl", "-sS", "-m", str(PATIENCE), "http://127.0.0.1:%d/destination=%s" %
                                  (port, value)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                check(wait_for(lambda: want in read(out_path), PATIENCE), "images: %s not printed" % value)
                check(time.monotonic() - started < 15, "images: %s took %.1f s" % (value, time.monotonic() - started))
            check(page.poll() is None, "images: the page stopped loading")
        finally:
            page.kill()
            page.wait()

        # Programs are served as before.
        want = "destination 21600000 18000000"
        curl = subprocess.run(["curl", "-sS", "-m", str(PATIENCE), "http://127.0.0.1:%d/destination=5;6" % port],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=2 * PATIENCE)
        check(curl.returncode == 52, "curl exit %d, not 52" % curl.returncode)
        check(wait_for(lambda: read(out_path).count(want) == 1, PATIENCE), "curl's destination not printed")
        send_raw(port, b"GET /destination=5;6 HTTP/1.0\r\n\r\n")
        check(wait_for(lambda: read(out_path).count(want) == 2, PATIENCE), "python's destination not printed")
        subprocess.run(["nc", "-N", "-w", str(PATIENCE), "127.0.0.1", str(port)], input=b"GET /destination=5;6 HTTP/1.0\r\n\r\n",
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=2 * PATIENCE)
        check(wait_for(lambda: read(out_path).count(want) == 3, PATIENCE), "netcat's destination not printed")
        check(read(out_path).count("destination ") == 5, "destinations other than the programs' printed")
    finally:
        for process in (server, web):
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
    if failures:
        print(read(err_path))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
