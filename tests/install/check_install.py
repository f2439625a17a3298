#!/usr/bin/env python3
"""The game as a player installs it: each check installs the build into a temporary root of its own
(`cmake --install` with DESTDIR, as `make install` does) or packages it with CPack, then looks at
what came out. ctest runs one check a test (tests/install/CMakeLists.txt); exit status 77 is a skip.
"""
import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

SKIP = 77
PREFIX = "/usr"


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def require_tool(name, package):
    if shutil.which(name) is None:
        print(f"SKIP: {name} is not installed (Debian package {package}; scripts/install-deps installs it)")
        sys.exit(SKIP)


def install(build, root):
    result = subprocess.run(["cmake", "--install", build, "--prefix", PREFIX], env={**os.environ, "DESTDIR": root},
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail("cmake --install failed:\n" + result.stdout + result.stderr)
    return os.path.join(root, PREFIX.lstrip("/"))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        fail(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def desktop_entry_key(path, key):
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith(key + "="):
                return line.split("=", 1)[1].strip()
    fail(f"{path} has no {key}=")


class Game:
    """The installed binary speaking the automation protocol."""

    def __init__(self, binary, data_dir, cwd):
        self.process = subprocess.Popen([binary, "--headless", "--automation", "--data-dir", data_dir, "--seed", "7"],
                                        cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True)

    def cmd(self, **command):
        self.process.stdin.write(json.dumps(command) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            fail(f"the game ended before answering {command}")
        answer = json.loads(line)
        if not answer.get("ok"):
            fail(f"{command} answered {answer}")
        return answer

    def quit(self):
        self.cmd(cmd="quit")
        if self.process.wait(timeout=60) != 0:
            fail("the game did not exit with status 0")

    def open_classic(self):
        self.cmd(cmd="step", seconds=0.5)
        self.cmd(cmd="click", name="startButton")
        self.cmd(cmd="step", seconds=2.0)
        state = self.cmd(cmd="state")
        if state["scene"] != "MainGame" or not state["classic"]:
            fail(f"the classic screen did not open: {state}")
        return state["classic"]


def check_plays(args):
    usr = install(args.build, args.root)
    binary = os.path.join(usr, "bin", "timberfit")
    version = subprocess.run([binary, "--version"], capture_output=True, text=True)
    expected = f"timberfit {args.version} ({args.app_id})"
    if version.returncode != 0 or version.stdout.strip() != expected:
        fail(f"--version printed {version.stdout!r} (status {version.returncode}), not {expected!r}")
    elsewhere = os.path.join(args.root, "elsewhere")
    os.makedirs(elsewhere)

    # A first game opens the tutorial, which reads its guide board from the installed data.
    game = Game(binary, os.path.join(args.root, "data"), elsewhere)
    if not game.open_classic()["needGuide"]:
        fail("the first game had no tutorial: the installed guide boards were not found")
    # A returning player's board is free: the middle cell takes any piece.
    game.cmd(cmd="settings", set={"NeedGuide": 0})
    game.cmd(cmd="load_scene", name="MainGame")
    game.cmd(cmd="step", seconds=1.5)
    classic = game.cmd(cmd="state")["classic"]
    if classic["needGuide"] or not classic["widgets"]:
        fail(f"no free classic game to play: {classic}")
    side = classic["levelWidth"]
    centre = classic["cellCentres"][(side // 2) * side + side // 2]
    game.cmd(cmd="drag_piece", mode="classic", index=0, to=centre)
    game.cmd(cmd="step", seconds=1.0)
    after = game.cmd(cmd="state")["classic"]
    if after["score"] <= 0 or not after["blocks"]:
        fail(f"the move did not land: {after}")
    game.quit()

    # With its data gone the installed game has no tutorial board: it did not borrow the source tree's.
    shutil.rmtree(os.path.join(usr, "share", "timberfit"))
    bare = Game(binary, os.path.join(args.root, "data-bare"), elsewhere)
    if bare.open_classic()["needGuide"]:
        fail("with its data removed the installed game still found a guide board elsewhere")
    bare.quit()


def check_desktop_entry(args):
    require_tool("desktop-file-validate", "desktop-file-utils")
    usr = install(args.build, args.root)
    entry = os.path.join(usr, "share", "applications", args.app_id + ".desktop")
    if not os.path.isfile(entry):
        fail(f"no desktop entry at {entry}")
    result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    print(result.stdout + result.stderr, end="")
    if result.returncode != 0 or result.stdout.strip() or result.stderr.strip():
        fail("desktop-file-validate reported the entry")
    command = desktop_entry_key(entry, "Exec").split()[0]
    if not os.access(os.path.join(usr, "bin", command), os.X_OK):
        fail(f"Exec={command} is not installed in bin/")


def check_metainfo(args):
    require_tool("appstreamcli", "appstream")
    usr = install(args.build, args.root)
    metainfo = os.path.join(usr, "share", "metainfo", args.app_id + ".metainfo.xml")
    if not os.path.isfile(metainfo):
        fail(f"no metainfo at {metainfo}")
    result = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo], capture_output=True,
                            text=True)
    print(result.stdout + result.stderr, end="")
    if result.returncode != 0:
        fail("appstreamcli validate failed")
    with open(metainfo, encoding="utf-8") as f:
        text = f.read()
    launchable = re.search(r'<launchable type="desktop-id">([^<]+)</launchable>', text)
    if not launchable or not os.path.isfile(os.path.join(usr, "share", "applications", launchable.group(1))):
        fail("the metainfo's launchable desktop entry is not installed")
    release = re.search(r'<release version="([^"]+)"', text)
    if not release or release.group(1) != args.version:
        fail(f"the metainfo's release is not {args.version}")


def check_icons(args):
    usr = install(args.build, args.root)
    name = desktop_entry_key(os.path.join(usr, "share", "applications", args.app_id + ".desktop"), "Icon")
    hicolor = os.path.join(usr, "share", "icons", "hicolor")
    for size in args.icon_sizes:
        path = os.path.join(hicolor, f"{size}x{size}", "apps", name + ".png")
        if not os.path.isfile(path):
            fail(f"the desktop entry's icon {name} is missing at {size}x{size}")
        if png_size(path) != (size, size):
            fail(f"{path} is {png_size(path)}, not {size}x{size}")
    for folder in os.listdir(hicolor):  # nothing installed under a size it is not
        for icon in os.listdir(os.path.join(hicolor, folder, "apps")):
            width, height = png_size(os.path.join(hicolor, folder, "apps", icon))
            if folder != f"{width}x{height}":
                fail(f"{folder}/apps/{icon} is {width}x{height}")
    web = os.path.join(args.build, "app-icons", "web")
    for icon, size in (("icon-192.png", 192), ("icon-512.png", 512), ("icon-maskable-512.png", 512)):
        if png_size(os.path.join(web, icon)) != (size, size):
            fail(f"web/{icon} is not {size}x{size}")
    # A launcher cuts its own shape out of a maskable icon: every pixel of it must be opaque.
    require_tool("convert", "imagemagick")
    least = subprocess.run(["convert", os.path.join(web, "icon-maskable-512.png"), "-alpha", "extract", "-format",
                            "%[fx:minima]", "info:"], capture_output=True, text=True, check=True).stdout
    if float(least) < 1.0:
        fail(f"the maskable icon is not opaque to its edges (least alpha {least})")


def check_deb(args):
    require_tool("dpkg-deb", "dpkg")
    require_tool("dpkg-shlibdeps", "dpkg-dev")
    out = os.path.join(args.root, "package")
    # CPack packages the build as it stands: with Ninja it builds nothing first.
    result = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(args.build, "CPackConfig.cmake"), "-B",
                             out], capture_output=True, text=True)
    print(result.stdout + result.stderr, end="")
    if result.returncode != 0:
        fail("cpack failed")
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    if debs != [f"timberfit_{args.version}_{arch}.deb"]:
        fail(f"cpack made {debs}, not timberfit_{args.version}_{arch}.deb")
    deb = os.path.join(out, debs[0])
    info = subprocess.run(["dpkg-deb", "--info", deb], capture_output=True, text=True, check=True).stdout
    print(info)
    fields = dict(re.findall(r"^ (\w[\w-]*): (.*)$", info, re.M))
    depends = [d.split()[0] for d in fields.get("Depends", "").split(", ")]
    for needed in ("libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "fonts-dejavu-core", "libc6", "libstdc++6"):
        if needed not in depends:
            fail(f"Depends does not name {needed}: {fields.get('Depends')}")
    if "libcurl4" in depends or fields.get("Recommends", "").split()[:1] != ["libcurl4"]:
        fail("libcurl4 should be recommended, not required")
    if fields.get("Package") != "timberfit" or fields.get("Version") != args.version:
        fail(f"the package is {fields.get('Package')} {fields.get('Version')}")
    for script in ("preinst", "postinst", "prerm", "postrm"):
        if re.search(rf"^\s+\d+ bytes,\s+\d+ lines\s+\*?\s*{script}\b", info, re.M):
            fail(f"the package has a {script} script: nothing of the player's may be touched")
    contents = subprocess.run(["dpkg-deb", "--contents", deb], capture_output=True, text=True, check=True).stdout
    files = {line.split()[-1].lstrip(".") for line in contents.splitlines() if line.strip()}
    wanted = ["/usr/bin/timberfit", "/usr/share/timberfit/assets/Levels/level_0.json",
              "/usr/share/timberfit/assets/Guide/guide_1.json", "/usr/share/timberfit/assets/EightGuide/guide_1.json",
              f"/usr/share/applications/{args.app_id}.desktop", f"/usr/share/metainfo/{args.app_id}.metainfo.xml",
              "/usr/share/man/man6/timberfit.6.gz"]
    wanted += [f"/usr/share/icons/hicolor/{s}x{s}/apps/{args.app_id}.png" for s in args.icon_sizes]
    for path in wanted:
        if path not in files:
            fail(f"the package lacks {path}")


CHECKS = {"plays": check_plays, "desktop-entry": check_desktop_entry, "metainfo": check_metainfo,
          "icons": check_icons, "deb": check_deb}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=CHECKS)
    parser.add_argument("--build", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--icon-sizes", type=int, nargs="+", required=True)
    args = parser.parse_args()
    # Outside the build folder: an installed binary there could reach the source tree.
    with tempfile.TemporaryDirectory(prefix="timberfit-install-") as root:
        args.root = root
        CHECKS[args.check](args)
    print("ok")


if __name__ == "__main__":
    main()
