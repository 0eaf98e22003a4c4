"""A folder mounted read-only in a private mount namespace, for runs that must meet a charts
folder the device can read but not write (root can write through file modes)."""
import subprocess


def hold(folder):
    """(holder, None): a process holding the namespace, in which `folder` is read-only; the
    caller ends it. (None, why) when this machine does not allow it."""
    holder = subprocess.Popen(["unshare", "-m", "--propagation", "private", "sh", "-c",
                               'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && echo mounted && exec sleep 3600',
                               folder], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if holder.stdout.readline().strip() != "mounted":
        why = holder.stderr.read()[-300:]
        holder.wait()
        return None, "a read-only mount in a mount namespace (needs root): " + why
    return holder, None


def inside(holder):
    """The command prefix that runs a program in the holder's namespace."""
    return ["nsenter", "-t", str(holder.pid), "-m", "--"]
