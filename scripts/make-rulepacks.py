#!/usr/bin/python3
"""Makes the rule packs of the build tree from their text sources in rulepacks/.

    make-rulepacks.py SOURCE OUT [--key PEM] [--negatives DIR]
    make-rulepacks.py SOURCE --fixture FILE


OUT receives a pack root: "_shared/vocab" and the demo pack "quorvia-demo-puz" with its
"template.gpkg" (made with GDAL in EPSG:3844), its manifest (templateSha256 filled, signed with the
private key PEM when given, as Ed25519 over the canonical manifest text) and "manifest.sha256" in
sha256sum's form. With --negatives, DIR receives the broken and competing packs the tests load.
The private key is read, never copied.

With --fixture, FILE receives the test template shared by the export and rule-pack tests
(tests/fixtures/export/template.gpkg): the demo template plus what the edge cases need (a UNIQUE
column, an integer column with its "_detaliu" companion, "__versiune" with a row, an "_aux" feature
table with a spatial index), made from the same layer list.
"""
import argparse
import base64
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

from osgeo import gdal, ogr, osr

DEMO = "quorvia-demo-puz"
RULE_FILES = ["reguli_date_gpkg.json", "reguli_structura_zip.json", "reguli_structura_gpkg.json", "reguli_quorvia.json"]
GEOMETRY = {
    "": ogr.wkbNone,
    "Point": ogr.wkbPoint,
    "MultiLineString": ogr.wkbMultiLineString,
    "MultiPolygon": ogr.wkbMultiPolygon,
}
FIELD = {"String": ogr.OFTString, "Real": ogr.OFTReal, "Integer": ogr.OFTInteger, "Date": ogr.OFTDate}


def canonical(manifest):
    m = {k: v for k, v in manifest.items() if k != "signature"}
    return json.dumps(m, sort_keys=True, separators=(",", ":"), ensure_ascii=False).encode("utf-8")


def sign(manifest, key):
    with tempfile.TemporaryDirectory() as tmp:
        text = os.path.join(tmp, "canonical.json")
        sig = os.path.join(tmp, "signature.bin")
        with open(text, "wb") as f:
            f.write(canonical(manifest))
        subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", key, "-in", text, "-out", sig], check=True)
        with open(sig, "rb") as f:
            signature = f.read()
    if len(signature) != 64:
        sys.exit("make-rulepacks: openssl gave a signature of %d bytes" % len(signature))
    manifest["signature"] = base64.b64encode(signature).decode("ascii")


def write_manifest(folder, manifest):
    with open(os.path.join(folder, "manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=2)
        f.write("\n")


def write_digests(folder):
    names = ["manifest.json"] + [n for n in RULE_FILES if os.path.exists(os.path.join(folder, n))]
    if os.path.isdir(os.path.join(folder, "vocab")):
        names += ["vocab/" + n for n in sorted(os.listdir(os.path.join(folder, "vocab"))) if n.endswith(".json")]
    if os.path.exists(os.path.join(folder, "template.gpkg")):
        names.append("template.gpkg")
    out = subprocess.run(["sha256sum", "--"] + names, cwd=folder, check=True, capture_output=True).stdout
    with open(os.path.join(folder, "manifest.sha256"), "wb") as f:
        f.write(out)


def make_template(path, spec):
    if os.path.exists(path):
        os.remove(path)
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(spec["srs"])
    ds = ogr.GetDriverByName("GPKG").CreateDataSource(path)
    for layer in spec["layers"]:
        geometry = GEOMETRY[layer["geometry"]]
        options = ["ASPATIAL_VARIANT=GPKG_ATTRIBUTES"] if geometry == ogr.wkbNone else []
        lyr = ds.CreateLayer(layer["name"], srs if geometry != ogr.wkbNone else None, geometry, options=options)
        for column in layer["columns"]:
            field = ogr.FieldDefn(column[0], FIELD[column[1]])
            field.SetUnique("unique" in column[2:])
            lyr.CreateField(field)
    # The styles QGIS keeps in a GeoPackage, and a table of our own: the schema reader leaves both out.
    ds.ExecuteSQL(
        "CREATE TABLE layer_styles (id INTEGER PRIMARY KEY AUTOINCREMENT, f_table_catalog TEXT, f_table_schema TEXT,"
        " f_table_name TEXT, f_geometry_column TEXT, styleName TEXT, styleQML TEXT, styleSLD TEXT,"
        " useAsDefault BOOLEAN, description TEXT, owner TEXT, ui TEXT, update_time DATETIME)")
    ds.ExecuteSQL(
        "INSERT INTO layer_styles (f_table_name, f_geometry_column, styleName, useAsDefault)"
        " VALUES ('ZFPropusa', 'geom', 'ZFPropusa', 1)")
    # An attributes table of a GeoPackage has an integer primary key (validate_gpkg.py, req. 119).
    ds.ExecuteSQL("CREATE TABLE sys__quorvia_template (fid INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
                  " cheie TEXT UNIQUE, valoare TEXT)")
    ds.ExecuteSQL("INSERT INTO sys__quorvia_template (cheie, valoare) VALUES ('generat_de', 'make-rulepacks.py')")
    for table in ("layer_styles", "sys__quorvia_template"):
        ds.ExecuteSQL("INSERT INTO gpkg_contents (table_name, data_type, identifier) VALUES ('%s', 'attributes', '%s')"
                      % (table, table))
    ds = None


def make_fixture(path, layout):
    """The demo template plus the tables and columns the staging and export edge cases need."""
    layout = json.loads(json.dumps(layout))
    for layer in layout["layers"]:
        if layer["name"] == "PlanSpatial":
            layer["columns"].append(["Revizie_detaliu", "String"])
        if layer["name"] == "ReglementariUrbanisticePunct":
            layer["columns"] = [c + ["unique"] if c[0] == "ID_RU" else c for c in layer["columns"]]
    make_template(path, layout)
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(layout["srs"])
    ds = ogr.Open(path, update=1)
    # An auxiliary feature table of the template's authors, with its R-tree: staging drops it.
    aux = ds.CreateLayer("_aux", srs, ogr.wkbPolygon, options=["SPATIAL_INDEX=YES"])
    aux.CreateField(ogr.FieldDefn("nota", ogr.OFTString))
    feature = ogr.Feature(aux.GetLayerDefn())
    feature.SetField("nota", "ajutator")
    feature.SetGeometry(ogr.CreateGeometryFromWkt("POLYGON ((500000 400000,500010 400000,500010 400010,500000 400000))"))
    aux.CreateFeature(feature)
    feature = None
    # Rows left in data tables by the template's authors: staging empties them.
    zones = ds.GetLayerByName("ZFPropusa")
    feature = ogr.Feature(zones.GetLayerDefn())
    feature.SetField("Cod_ZF", "ZF11")
    feature.SetGeometry(ogr.CreateGeometryFromWkt(
        "MULTIPOLYGON (((500000 400000,500050 400000,500050 400050,500000 400050,500000 400000)))"))
    zones.CreateFeature(feature)
    rules = ds.GetLayerByName("RegulamentLocalUrbanism")
    feature = ogr.Feature(rules.GetLayerDefn())
    feature.SetField("Cod_ZF_ZRS", "exemplu")
    rules.CreateFeature(feature)
    feature = None
    ds.ExecuteSQL('CREATE TABLE "__versiune" ("fid" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "versiune" TEXT,'
                  ' "tip" TEXT, "data" DATE)')
    ds.ExecuteSQL("INSERT INTO \"__versiune\" (versiune, tip, data) VALUES ('2.7', 'PUZ', '2024-01-15')")
    ds.ExecuteSQL("INSERT INTO gpkg_contents (table_name, data_type, identifier) VALUES ('__versiune', 'attributes', '__versiune')")
    ds = None


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def make_demo(source, root, key):
    src = os.path.join(source, DEMO)
    dst = os.path.join(root, DEMO)
    os.makedirs(dst)
    for name in RULE_FILES:
        if os.path.exists(os.path.join(src, name)):
            shutil.copyfile(os.path.join(src, name), os.path.join(dst, name))
    shutil.copytree(os.path.join(src, "vocab"), os.path.join(dst, "vocab"))
    with open(os.path.join(source, "template-layers.json"), encoding="utf-8") as f:
        make_template(os.path.join(dst, "template.gpkg"), json.load(f))
    with open(os.path.join(src, "manifest.in.json"), encoding="utf-8") as f:
        manifest = json.load(f)
    manifest["templateSha256"] = sha256_of(os.path.join(dst, "template.gpkg"))
    if key:
        sign(manifest, key)
    write_manifest(dst, manifest)
    write_digests(dst)
    return manifest


def copy_demo(root, folder):
    shutil.copytree(os.path.join(root, DEMO), folder)
    with open(os.path.join(folder, "manifest.json"), encoding="utf-8") as f:
        return json.load(f)


def make_negatives(root, out, key):
    """Each case under out/packs/<case> fails to load in its own way; the other folders are roots."""
    packs = os.path.join(out, "packs")
    os.makedirs(packs)

    def case(name, edit, resign=False, digests=False):
        folder = os.path.join(packs, name)
        manifest = copy_demo(root, folder)
        edit(folder, manifest)
        if resign and key:
            sign(manifest, key)
        write_manifest(folder, manifest)
        if digests:
            write_digests(folder)

    case("no-rule-data", lambda d, m: os.remove(os.path.join(d, "reguli_date_gpkg.json")))
    case("rules-object", lambda d, m: open(os.path.join(d, "reguli_date_gpkg.json"), "w").write("{}"))
    case("format-2", lambda d, m: m.update(packFormatVersion=2), resign=True, digests=True)
    case("plan-lowercase", lambda d, m: m.update(planType="puz"), resign=True, digests=True)
    case("manifest-tampered", lambda d, m: m.update(templateVersion="demo-9.9"))
    case("vocab-changed",
         lambda d, m: open(os.path.join(d, "vocab", "tipzona.json"), "a").write(" "))
    broken = os.path.join(packs, "broken-manifest")
    copy_demo(root, broken)
    with open(os.path.join(broken, "manifest.json"), "r+", encoding="utf-8") as f:
        text = f.read()
        f.seek(0)
        f.write(text[: len(text) // 2])
        f.truncate()

    # Replacement chains: Y replaces X; X and Y replacing each other.
    for name, pairs in (("chain", {"X": [], "Y": ["X"]}), ("cycle", {"X": ["Y"], "Y": ["X"]})):
        for pack_id, replaces in pairs.items():
            folder = os.path.join(out, name, pack_id)
            manifest = copy_demo(root, folder)
            manifest["inlocuieste"] = replaces
            manifest["packId"] = "demo-" + pack_id
            if key:
                sign(manifest, key)
            write_manifest(folder, manifest)
            write_digests(folder)

    # One id in two roots, the second copy with other manifest bytes.
    copy_demo(root, os.path.join(out, "shadow-a", DEMO))
    folder = os.path.join(out, "shadow-b", DEMO)
    manifest = copy_demo(root, folder)
    manifest["notes"] = "an older copy"
    if key:
        sign(manifest, key)
    write_manifest(folder, manifest)
    write_digests(folder)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("out", nargs="?", default="")
    parser.add_argument("--key", default="")
    parser.add_argument("--negatives", default="")
    parser.add_argument("--fixture", default="")
    args = parser.parse_args()
    gdal.UseExceptions()
    if args.fixture:
        with open(os.path.join(args.source, "template-layers.json"), encoding="utf-8") as f:
            make_fixture(args.fixture, json.load(f))
    if not args.out:
        return
    for folder in (args.out, args.negatives):
        if folder and os.path.exists(folder):
            shutil.rmtree(folder)
    os.makedirs(args.out)
    shutil.copytree(os.path.join(args.source, "_shared"), os.path.join(args.out, "_shared"))
    make_demo(args.source, args.out, args.key)
    if args.negatives:
        make_negatives(args.out, args.negatives, args.key)


if __name__ == "__main__":
    main()
