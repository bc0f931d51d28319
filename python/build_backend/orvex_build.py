"""The package's own build backend (PEP 517, PEP 660): wheels, source archives and editable
installs from the standard library alone, so that `pip install ./python` works in a bare venv
with no network and no wheel or setuptools package.

The wheel holds every file of orvex/ (byte-compiled files aside) and the metadata of
pyproject.toml's [project] table; the version is orvex.__version__."""

import base64
import hashlib
import io
import pathlib
import re
import tarfile
import zipfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
PACKAGE = "orvex"
# Fixed times and modes: the same sources give the same archives.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)
SDIST_FILES = ("pyproject.toml", "README.md")
SDIST_FOLDERS = ("build_backend", PACKAGE, "tests")


def _project():
    try:
        import tomllib
    except ImportError as error:  # Python 3.10
        raise RuntimeError("building the orvex package needs Python 3.11 or later (tomllib); "
                           "install a wheel built elsewhere instead") from error
    with open(ROOT / "pyproject.toml", "rb") as f:
        return tomllib.load(f)["project"]


def _version():
    text = (ROOT / PACKAGE / "__init__.py").read_text(encoding="utf-8")
    found = re.search(r'^__version__ = "([^"]+)"$', text, re.MULTILINE)
    if found is None:
        raise RuntimeError(f"{PACKAGE}/__init__.py has no __version__ line")
    return found.group(1)


def _metadata():
    project = _project()
    lines = [
        "Metadata-Version: 2.1",
        f"Name: {project['name']}",
        f"Version: {_version()}",
        f"Summary: {project['description']}",
        f"Requires-Python: {project['requires-python']}",
    ]
    if "license" in project:
        lines.append(f"License: {project['license']['text']}")
    lines += [f"Classifier: {c}" for c in project.get("classifiers", [])]
    readme = project.get("readme")
    body = ""
    if readme:
        lines.append("Description-Content-Type: text/markdown")
        body = "\n" + (ROOT / readme).read_text(encoding="utf-8")
    return "\n".join(lines) + "\n" + body


def _name_version():
    return f"{_project()['name']}-{_version()}"


def _source_files(folder):
    """The files below `folder` as (path in an archive, path on disk), sorted; byte-compiled
    files left out."""
    out = []
    for path in sorted((ROOT / folder).rglob("*")):
        relative = path.relative_to(ROOT)
        if path.is_file() and "__pycache__" not in relative.parts and path.suffix not in (".pyc", ".pyo"):
            out.append((relative.as_posix(), path))
    return out


def _dist_info_files():
    dist_info = f"{_name_version()}.dist-info"
    wheel = "Wheel-Version: 1.0\nGenerator: orvex_build\nRoot-Is-Purelib: true\nTag: py3-none-any\n"
    return dist_info, {
        f"{dist_info}/METADATA": _metadata().encode("utf-8"),
        f"{dist_info}/WHEEL": wheel.encode("utf-8"),
        f"{dist_info}/top_level.txt": f"{PACKAGE}\n".encode("utf-8"),
    }


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode("ascii")
    return f"{name},sha256={digest},{len(data)}"


def _write_wheel(wheel_directory, contents):
    """Writes a wheel of `contents` (archive path -> bytes) and its dist-info; returns its name."""
    dist_info, meta = _dist_info_files()
    contents = dict(contents)
    contents.update(meta)
    record = [_record_line(name, data) for name, data in contents.items()]
    record.append(f"{dist_info}/RECORD,,")
    contents[f"{dist_info}/RECORD"] = ("\n".join(record) + "\n").encode("utf-8")
    name = f"{_name_version()}-py3-none-any.whl"
    with zipfile.ZipFile(pathlib.Path(wheel_directory) / name, "w", zipfile.ZIP_DEFLATED) as wheel:
        for member, data in contents.items():
            info = zipfile.ZipInfo(member, ZIP_TIME)
            info.external_attr = 0o644 << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
    return name


# ---- PEP 517 ----------------------------------------------------------------------------------

def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def get_requires_for_build_editable(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    dist_info, meta = _dist_info_files()
    for member, data in meta.items():
        target = pathlib.Path(metadata_directory) / member
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
    return dist_info


prepare_metadata_for_build_editable = prepare_metadata_for_build_wheel


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    return _write_wheel(wheel_directory, {member: path.read_bytes() for member, path in _source_files(PACKAGE)})


def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    """A wheel whose .pth file puts this source folder on the path: edits take effect at once."""
    return _write_wheel(wheel_directory, {f"__editable__.{PACKAGE}.pth": f"{ROOT}\n".encode("utf-8")})


def build_sdist(sdist_directory, config_settings=None):
    base = _name_version()
    name = f"{base}.tar.gz"

    def add(archive, member, data, mode=0o644):
        info = tarfile.TarInfo(f"{base}/{member}")
        info.size = len(data)
        info.mode = mode
        info.mtime = 0
        archive.addfile(info, io.BytesIO(data))

    with tarfile.open(pathlib.Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as archive:
        add(archive, "PKG-INFO", _metadata().encode("utf-8"))
        for member in SDIST_FILES:
            add(archive, member, (ROOT / member).read_bytes())
        for folder in SDIST_FOLDERS:
            for member, path in _source_files(folder):
                add(archive, member, path.read_bytes())
    return name

