#!/usr/bin/python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/ with outside tools
(cbor2, zlib, hashlib, shapely): valid examples of each format, plus a few near misses. Run again
after a format changes; the files are committed."""
import hashlib
import json
import os
import struct
import uuid
import zlib

import cbor2
from shapely import wkb
from shapely.geometry import LineString, MultiPolygon, Point, Polygon

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
PROJECT = "5b0c1d2e-3f40-4a51-8b62-7c8d9eaf0b1c"


def put(target, name, data):
    d = os.path.join(ROOT, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def userdata():
    attrs = {"Cod_ZF": "L1a", "POT": 35.5, "CUT": 1.2, "Nr": 3, "Data": "2024-05-01", "Nume": None}
    record = {
        "attributes": json.dumps(attrs, separators=(",", ":")),
        "contentHash": bytes(range(32)),
        "featureUuid": uuid.UUID("2a2a2a2a-2a2a-402a-802a-2a2a2a2a2a01").bytes,
        "generation": 7,
        "lastValidatedRulepackId": "ro-puz@1.0.0",
        "schemaLayerId": "ZFPropusa",
        "udVersion": 1,
    }
    put("fuzz_userdata", "full.cbor", cbor2.dumps(record, canonical=True))
    put("fuzz_userdata", "empty-attrs.cbor", cbor2.dumps({**record, "attributes": "{}"}, canonical=True))
    put("fuzz_userdata", "short-uuid.cbor", cbor2.dumps({**record, "featureUuid": b"\x01\x02"}, canonical=True))


def checkpoint():
    def row(seq, kind="geometry", new=b""):
        r = {"author": '{"display":"Ana Pop","tw":null,"machine":""}', "cause": "Dirty", "gen": 1,
             "kind": kind, "seq": seq, "ts": "2025-03-01T10:00:00Z",
             "uuid": "2a2a2a2a-2a2a-402a-802a-2a2a2a2a2a0%d" % (seq % 10)}
        if new:
            r["new"] = new
        return r

    rows = [row(1, new=b"\x01" * 40), row(2, "attributes"), row(3, new=b"\x00\x01\x02")]
    raw = cbor2.dumps(rows, canonical=True)
    seg = {"data": zlib.compress(raw), "firstSeq": 1, "lastSeq": 3, "rawSize": len(raw),
           "segmentId": "seg-1", "sha256": hashlib.sha256(raw).digest()}
    payload = {"checkpointId": "cp-1", "compactionHorizon": 0, "prevCheckpointId": None,
               "projectGuid": PROJECT,
               "streams": [{"instanceId": "11111111-2222-4333-8444-555555555555", "segments": [seg]}],
               "udVersion": 1}
    # Byte 0 even: the rest goes to the restore; odd: the rest is one segment's raw rows.
    put("fuzz_checkpoint", "restore-one-stream", b"\x00" + cbor2.dumps(payload, canonical=True))
    put("fuzz_checkpoint", "restore-other-project",
        b"\x00" + cbor2.dumps({**payload, "projectGuid": str(uuid.UUID(int=1))}, canonical=True))
    put("fuzz_checkpoint", "rows", b"\x01" + raw)
    put("fuzz_checkpoint", "rows-missing-seq", b"\x01" + cbor2.dumps([{"uuid": "x", "kind": "k"}]))


def gpkg_blob():
    shapes = {
        "polygon": Polygon([(0, 0), (10, 0), (10, 10), (0, 10)], [[(2, 2), (4, 2), (4, 4), (2, 2)]]),
        "multipolygon": MultiPolygon([Polygon([(0, 0), (1, 0), (1, 1)]), Polygon([(5, 5), (6, 5), (6, 6)])]),
        "line": LineString([(0, 0), (3, 4), (5, 5)]),
        "point": Point(1, 2),
    }
    for name, g in shapes.items():
        body = wkb.dumps(g, big_endian=False)
        # GeoPackage header: magic, version 0, flags (little-endian, envelope 1 = xy), SRS id.
        minx, miny, maxx, maxy = g.bounds
        header = b"GP\x00\x03" + struct.pack("<i", 3844) + struct.pack("<4d", minx, maxx, miny, maxy)
        put("fuzz_gpkg_blob", name + ".gpkg", header + body)
        put("fuzz_gpkg_blob", name + "-be.wkb", wkb.dumps(g, big_endian=True))


def pasted_points():
    put("fuzz_pasted_points", "tab", "X\tY\n500000.12\t400000.5\n500010\t400000\n500010\t400010\n")
    put("fuzz_pasted_points", "comma-decimal", "1;500000,5;400000,25\n2;500010,0;400000,0\n3;500010;400010\n")
    put("fuzz_pasted_points", "spaces", "  500000 400000\n500010   400000\n\n500010 400010 12.5\n")


def image_size():
    import base64
    png = base64.b64decode(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==")
    put("fuzz_image_size", "one.png", png)
    jpeg = bytes.fromhex(
        "ffd8ffe000104a46494600010100000100010000ffdb004300080606070605080707070909080a0c140d0c0b0b0c1912130f"
        "141d1a1f1e1d1a1c1c20242e2720222c231c1c2837292c30313434341f27393d38323c2e333432ffc0000b080002000301011100"
        "ffc4001f0000010501010101010100000000000000000102030405060708090a0bffda0008010100003f00d2cf20ffd9")
    put("fuzz_image_size", "small.jpg", jpeg)


def settings():
    put("fuzz_settings", "full.json", json.dumps({
        "limba": "en", "ghid": {"mod": "expert"}, "traseu": {"ghidProfil": True},
        "randare": {"ultimulDosar": "/home/ana/randari", "dosarMereu": ""}, "altceva": [1, 2, 3]}))
    put("fuzz_settings", "empty.json", "{}")
    put("fuzz_settings", "wrong-types.json", '{"limba": 1, "ghid": "expert", "traseu": [], "randare": null}')


def geojson():
    fc = {"type": "FeatureCollection", "features": [
        {"type": "Feature", "id": "ctx-1", "properties": {"layer": "parcele", "nr_cad": "123", "suprafata": 512.5},
         "geometry": {"type": "Polygon", "coordinates": [[[500000, 400000], [500010, 400000], [500010, 400010],
                                                           [500000, 400000]]]}},
        {"type": "Feature", "id": "ctx-2", "properties": {"layer": "strazi", "nume": "Str. Lunga"},
         "geometry": {"type": "LineString", "coordinates": [[500000, 400000], [500100, 400050]]}},
        {"type": "Feature", "id": 3, "properties": {"layer": "parcele"},
         "geometry": {"type": "MultiPolygon", "coordinates": [[[[0, 0], [1, 0], [1, 1], [0, 0]]]]}},
    ]}
    put("fuzz_geojson_context", "two-layers.geojson", json.dumps(fc))
    put("fuzz_geojson_context", "empty.geojson", '{"type":"FeatureCollection","features":[]}')


def rulepack(built):
    """The demo pack of the build tree (scripts/make-rulepacks.py made it) in the sectioned layout of
    fuzz_rulepack: "=== <name>" lines, each followed by the file's bytes. Texts only."""
    pack = os.path.join(built, "quorvia-demo-puz")
    if not os.path.isdir(pack):
        print("make-seeds: no built pack at %s, rule pack seeds left as they are" % pack)
        return

    def sections(files):
        out = b""
        for name, path in files:
            with open(path, "rb") as f:
                out += b"=== " + name.encode() + b"\n" + f.read() + b"\n"
        return out

    texts = []
    for dirpath, _, names in os.walk(pack):
        for n in sorted(names):
            if n.endswith(".json") or n.endswith(".sha256"):
                full = os.path.join(dirpath, n)
                texts.append((os.path.relpath(full, pack), full))
    texts.sort()
    put("fuzz_rulepack", "demo-pack", sections(texts))
    put("fuzz_rulepack", "manifest-only", sections([t for t in texts if t[0] == "manifest.json"]))
    shared = os.path.join(built, "_shared", "vocab")
    if os.path.isdir(shared):
        vocab = [("_shared/vocab/" + n, os.path.join(shared, n)) for n in sorted(os.listdir(shared))][:1]
        put("fuzz_rulepack", "demo-pack-shared", sections(texts + vocab))


def json_command():
    cmds = [
        {"command": "API.IsAlive"},
        {"command": "API.GetProductInfo"},
        {"command": "API.GetAllElements"},
        {"command": "API.GetSelectedElements", "parameters": {}},
        {"command": "API.ExecuteAddOnCommand",
         "parameters": {"addOnCommandId": {"commandNamespace": "Quorvia", "commandName": "Ping"},
                        "addOnCommandParameters": {"t": "\u0218tirbei Vod\u0103"}}},
        {"command": "API.Unknown", "parameters": []},
    ]
    for i, c in enumerate(cmds):
        put("fuzz_json_command", "cmd-%d.json" % i, json.dumps(c))
    put("fuzz_json_command", "deep.json", "[" * 600 + "]" * 600)


def _ogr(target, name, driver, geojson, *options):
    """Writes `geojson` through ogr2ogr into the named format and stores the file as a seed."""
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.geojson")
        out = os.path.join(tmp, name)
        with open(src, "w") as f:
            json.dump(geojson, f)
        env = dict(os.environ, OGR_SQLITE_PRAGMA="page_size=512")
        subprocess.run(["ogr2ogr", "-q", "-f", driver, out, src, *options], check=True, env=env)
        if driver == "GPKG":
            import sqlite3
            con = sqlite3.connect(out)
            con.execute("PRAGMA page_size=512")
            con.execute("VACUUM")
            con.close()
        with open(out, "rb") as f:
            put(target, name, f.read())


def _fc(features, crs=None):
    fc = {"type": "FeatureCollection", "features": features}
    if crs:
        fc["crs"] = {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::%d" % crs}}
    return fc


def _feature(geometry, **props):
    return {"type": "Feature", "properties": props, "geometry": geometry}


def _square(x, y, d):
    return {"type": "Polygon", "coordinates": [[[x, y], [x + d, y], [x + d, y + d], [x, y + d], [x, y]]]}


def gpkg_import():
    zones = _fc([_feature(_square(500000, 400000, 20), Cod_ZF="L1a", POT=35.5, Nr=3),
                 _feature({"type": "MultiPolygon", "coordinates": [_square(500030, 400000, 10)["coordinates"]]},
                          Cod_ZF="M2", POT=None, Nr=4),
                 _feature(None, Cod_ZF="", POT=1.0, Nr=5)], crs=3844)
    _ogr("fuzz_gpkg_import", "zones.gpkg", "GPKG", zones, "-nln", "zone")
    lines = _fc([_feature({"type": "LineString", "coordinates": [[0, 0], [10, 5], [20, 0]]}, Nume="str")])
    _ogr("fuzz_gpkg_import", "lines-nocrs.gpkg", "GPKG", lines, "-nln", "strazi")


def dxf_import():
    # Layer names go into the drawing from the "Layer" field; points with a label style become
    # TEXT entities.
    def label(x, y, text):
        return _feature({"type": "Point", "coordinates": [x, y]}, Layer="NR_CAD",
                        OGR_STYLE='LABEL(f:"Arial",t:"%s",s:1g)' % text)
    outlines = [_feature({"type": "LineString", "coordinates": _square(0, 0, 20)["coordinates"][0]}, Layer="PARCELE"),
                _feature({"type": "LineString", "coordinates": _square(20, 0, 20)["coordinates"][0]}, Layer="PARCELE")]
    _ogr("fuzz_dxf_import", "parcele.dxf", "DXF",
         _fc(outlines + [label(5, 5, "12345"), label(25, 5, "12346"), label(50, 50, "afara")]))
    other = [dict(f, properties={"Layer": "ALTUL"}) for f in outlines]
    _ogr("fuzz_dxf_import", "alt-strat.dxf", "DXF", _fc(other + [label(5, 5, "777")]))


def host_memo():
    def memo(polyline, ends, arcs, coords):
        head = (1 if polyline else 0) | (len(ends) << 1)
        out = struct.pack("<BBB", head, len(arcs), len(coords))
        out += b"".join(struct.pack("<i", e) for e in ends)
        out += b"".join(struct.pack("<iid", *a) for a in arcs)
        out += b"".join(struct.pack("<dd", *c) for c in coords)
        return out
    square = [(0, 0), (0, 0), (10, 0), (10, 10), (0, 10), (0, 0)]
    put("fuzz_host_memo", "square.bin", memo(False, [0, 5], [], square))
    put("fuzz_host_memo", "square-arc.bin", memo(False, [0, 5], [(2, 3, 0.5)], square))
    hole = square + [(2, 2), (2, 4), (4, 4), (4, 2), (2, 2)]
    put("fuzz_host_memo", "hole-arc.bin", memo(False, [0, 5, 10], [(7, 8, -0.3)], hole))
    put("fuzz_host_memo", "polyline.bin", memo(True, [0, 3], [(1, 2, 1.0)], [(0, 0), (0, 0), (5, 0), (5, 5)]))
    put("fuzz_host_memo", "bad-ends.bin", memo(False, [0, 9], [(7, 1, 0.1)], square))


def page_call():
    put("fuzz_page_call", "empty.txt", "")
    put("fuzz_page_call", "object.txt", '{"guid":"2a2a2a2a-2a2a-402a-802a-2a2a2a2a2a01","layers":["ZFPropusa"],"n":3.5}')
    put("fuzz_page_call", "nested.txt", '[[[{"a":[null,true,false,-1e308,"\\ud83d\\ude00"]}]]]')
    put("fuzz_page_call", "bom.txt", b"\xef\xbb\xbf{}")
    put("fuzz_page_call", "bad-utf8.txt", b'{"nume":"\xc3("}')
    put("fuzz_page_call", "truncated.txt", '{"a":[1,2')


DEMO = "5b0c4a8e-3f0d-4c61-9a51-0d1e6f2a7c0%d"


def router():
    """One call per line: the route's name, a space, the argument as the page sends it. The file
    names are those fuzz_router makes in its own folder; the features those of the demo project."""
    def calls(*pairs):
        return "".join(name + ((" " + (arg if isinstance(arg, str) else json.dumps(arg, ensure_ascii=False,
                                                                                      separators=(",", ":"))))
                               if arg is not None else "") + "\n" for name, arg in pairs)

    z1, z2, z3, plan = (DEMO % i for i in (1, 2, 3, 4))
    put("fuzz_router", "info", calls(("getProjectInfo", None), ("getCalculations", {}), ("getHostTheme", ""),
                                     ("uiReady", {"spaVersion": "2.4.1", "webgl": {"renderer": "Mesa", "max": 16384}}),
                                     ("getParcelaSelectata", {}), ("listRulepacks", {})))
    put("fuzz_router", "feature", calls(("getFeature", {"featureUuid": z1}),
                                        ("setZoneCode", {"featureUuid": z1, "cod": "ZF07", "denumire": "Locuire"}),
                                        ("setAttributes", {"featureUuid": z1, "attributes": {"POT": 35.5, "Nume": None}}),
                                        ("getRelations", {"featureUuid": z1}),
                                        ("zoomTo", {"featureUuid": z2, "fractie": 0.5}),
                                        ("selectFeature", {"featureUuid": z3}),
                                        ("getSelection", {"includeContext": True}),
                                        ("getFeature", {"featureUuid": plan})))
    put("fuzz_router", "validation", calls(("runValidation", {}), ("getValidationStatus", {}), ("getAcoperire", {}),
                                           ("getBilantTeritorial", {"ultimul": True}), ("getVerificarePeLoc", {}),
                                           ("getVocabulary", {"layerId": "ZFPropusa", "column": "Cod_ZF"})))
    put("fuzz_router", "regulation", calls(("createRegulationRow", {"cod": "L1a", "pot": 37.9, "attrs": {"CUT": 1}}),
                                           ("upsertRegulationRow", {"cod": "L1a", "attrs": {"POT": 37.5, "Nota": "ok"}}),
                                           ("listRegulationRows", {}), ("getRegulamentGhid", {"sursa": "proiect"}),
                                           ("upsertRegulationRow", {"cod": "L1a", "pot": 2147483647.9}),
                                           ("removeRegulationRow", {"cod": "L1a", "detailed": True})))
    put("fuzz_router", "anchor", calls(("setComplianceAnchor", {"siruta": "54975", "codZf": "ZF03",
                                                                "functiunePropusa": "locuințe"}),
                                       ("getComplianceAnchor", {}),
                                       ("reparaAcoperirea", {"comanda": "acoperire:ZFPropusa:0:bucla", "cursor": 0}),
                                       ("getUrcareNimbara", {}), ("urcareNimbara", {"actiune": "lucrari"})))
    put("fuzz_router", "geometry", calls(("geomPreview", {"kind": "combine", "features": [z1, z3]}),
                                         ("geomApply", {"kind": "combine", "features": [z1, z3]}),
                                         ("getSelectionSummary", {}), ("mapFeatures", {}),
                                         ("geomApply", {"kind": "nu"})))
    put("fuzz_router", "import", calls(("importInspect", {"path": "sursa.geojson"}),
                                       ("importAutomap", {"path": "sursa.geojson"}),
                                       ("importRun", {"path": "sursa.geojson"}),
                                       ("importInspect", {"path": "sursa.geojson", "context": True}),
                                       ("contextList", {}), ("contextLabelsDefault", {})))
    put("fuzz_router", "attachments", calls(("attachDocument", {"path": "plan.pdf", "subfolder": "2_Piese_scrise",
                                                                "title": "Memoriu"}),
                                            ("listAttachments", {}), ("listDocumentSlots", {}),
                                            ("removeAttachment", {"index": 0}), ("attachDocument", {"path": "lipsa.pdf"})))
    put("fuzz_router", "export", calls(("exportPackage", {"outputDir": "predare",
                                                          "override": {"reason": "predare de proba", "user": "ana"}}),
                                       ("exportSelection", {"scope": "all", "format": "dxf"}),
                                       ("exportPackage", {"outputDir": ""})))
    put("fuzz_router", "dates", calls(("setLayerDates", {"schemaLayerId": "ZFPropusa", "dataAprob": "2024-05-01"}),
                                      ("puneDataAprobarii", {"data": "2024-02-31"}), ("conturPlanCandidat", {}),
                                      ("classifySelection", {}), ("setZoneCodeOverride", {"featureUuid": z2, "cod": "M1"}),
                                      ("moveZoneClass", {"featureUuid": z2, "schemaLayerId": "ZFPropusa"}),
                                      ("duplicateZoneClass", {"featureUuid": z3, "schemaLayerId": "ZFExistenta"})))
    put("fuzz_router", "windows", calls(("openRoute", {"route": "#/validare"}), ("openWindow", {"route": "javascript:x"}),
                                        ("randareFilmSoare", {"azimut": 90, "altitudine": 30}),
                                        ("zoomToBox", {"minX": 0, "minY": 0, "maxX": 10, "maxY": 10, "epsg": 3844}),
                                        ("pickFolder", None), ("pickFile", {}), ("randareFilmStare", {}),
                                        ("closeWindow", {})))
    put("fuzz_router", "reconcile", calls(("reconcileAudit", {}), ("reconcile", {}), ("formeFaraIdentitate", {}),
                                          ("contextFeatureIds", {"sourceId": "x"}), ("contextDrop", {"sourceId": "x"}),
                                          ("gisAuthStatus", {}), ("gisSignIn", {})))
    put("fuzz_router", "malformed", calls(("getFeature", "\ufeff{}"), ("setAttributes", "[1,2]"),
                                          ("randareFilmSoare", {"azimut": "x"}), ("getFeature", '{"featureUuid":'),
                                          ("zoomToBox", {"minX": "1e999"}), ("removeAttachment", {"index": -1}),
                                          ("racLint", {"siruta": "1"}), ("nuExista", {})))


def job_list():
    lonlat = [[23.5900, 46.7700], [23.5910, 46.7700], [23.5910, 46.7707], [23.5900, 46.7707], [23.5900, 46.7700]]
    stereo = [[390020, 585020], [390080, 585020], [390080, 585070], [390020, 585070], [390020, 585020]]

    def crs(obj, name):
        return dict(obj, crs={"type": "name", "properties": {"name": name}})

    def feat(coords, **extra):
        return dict({"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates": [coords]}}, **extra)

    jobs = [
        {"id": "L-1", "titlu": "PUZ Școala Gimnazială", "localitate": "Cluj-Napoca", "siruta": "54975", "stare": "planning",
         "parcele": {"type": "FeatureCollection", "features": [crs(feat(stereo), "urn:ogc:def:crs:EPSG::3844")]}},
        {"id": "L-2", "titlu": "PUD Bloc", "siruta": "54975", "stare": "completed",
         "parcele": {"type": "FeatureCollection", "features": [feat(lonlat), crs(feat(lonlat), "EPSG:4326")]}},
        {"id": "L-3", "titlu": "Alt oraș", "siruta": "12345", "stare": "archived",
         "parcele": {"features": [crs(feat(stereo), "EPSG:31700")]}},
    ]
    put("fuzz_job_list", "three-jobs.json", json.dumps(jobs, ensure_ascii=False))
    collection = crs({"type": "FeatureCollection", "features": [feat(stereo)]}, "EPSG:3844")
    put("fuzz_job_list", "nested-collection.json",
        json.dumps([{"id": "L-4", "siruta": "54975", "parcele": {"features": [collection]}}]))
    put("fuzz_job_list", "skipped-items.json",
        json.dumps([7, "x", {"titlu": "fara id"}, {"id": ""}, {"id": "L-5", "siruta": 54975, "parcele": []},
                    {"id": "L-6", "parcele": {"features": [{"type": "Feature", "geometry": None}]}}]))
    put("fuzz_job_list", "not-a-list.json", '{"lucrari":[]}')
    put("fuzz_job_list", "empty.json", "[]")


def websocket():
    def frame(opcode, payload, fin=True, mask=None, rsv=0):
        head = bytes([(0x80 if fin else 0) | rsv | opcode])
        n = len(payload)
        m = 0x80 if mask else 0
        if n < 126:
            head += bytes([m | n])
        elif n < 65536:
            head += bytes([m | 126]) + struct.pack(">H", n)
        else:
            head += bytes([m | 127]) + struct.pack(">Q", n)
        if mask:
            head += mask
            payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        return head + payload

    upgrade = (b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               b"Sec-WebSocket-Accept: @ACCEPT@\r\n\r\n")
    # Byte 0: bit 0 the whole upgrade answer is in the input, bit 1 the client sends first.
    put("fuzz_websocket", "text", b"\x00" + frame(1, b'{"cadru":1,"w":640,"h":480}'))
    put("fuzz_websocket", "binary-ping-close", b"\x00" + frame(2, b"\x89PNG\r\n") + frame(9, b"") +
        frame(8, struct.pack(">H", 1000) + b"gata"))
    put("fuzz_websocket", "fragments", b"\x02" + frame(1, b"abc", fin=False) + frame(9, b"p") +
        frame(0, b"def", fin=False) + frame(0, b"ghi"))
    put("fuzz_websocket", "medium", b"\x00" + frame(2, bytes(range(256)) * 2))
    put("fuzz_websocket", "announces-17mib", b"\x00" + bytes([0x82, 127]) + struct.pack(">Q", 17 * 1024 * 1024) + b"x")
    put("fuzz_websocket", "masked", b"\x00" + frame(1, b"hello", mask=b"\x01\x02\x03\x04"))
    put("fuzz_websocket", "bad-utf8", b"\x00" + frame(1, b"\xc3\x28"))
    put("fuzz_websocket", "compressed-unasked", b"\x00" + frame(1, b"\xf2\x48\xcd\xc9\xc9\x07\x00", rsv=0x40))
    put("fuzz_websocket", "raw-upgrade", b"\x01" + upgrade + frame(1, b"salut"))
    put("fuzz_websocket", "raw-wrong-accept", b"\x01" + upgrade.replace(b"@ACCEPT@", b"nu+e+cheia=") + frame(1, b"x"))
    put("fuzz_websocket", "raw-404", b"\x03HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nnope\n")
    put("fuzz_websocket", "raw-chunked",
        b"\x01HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        b"Sec-WebSocket-Accept: @ACCEPT@\r\nSec-WebSocket-Extensions: permessage-deflate\r\n"
        b"Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")


def project_records():
    guid = uuid.UUID(PROJECT).bytes
    pins = {"legaturaNimbara": cbor2.dumps({"planId": "p-17", "v": 1}), "localitateJudet": "CJ",
            "localitateSiruta": "54975", "localitateUat": "Cluj-Napoca", "projectGuid": guid,
            "rulepackId": "ro.plu.demo@1.0.0", "schemaPackageId": "ro.plu.schema", "templateSha256": "ab" * 32,
            "templateUrl": "https://example.invalid/t.gpkg", "templateVersion": "1.2.0",
            "uatAnchorProvenance": "ANCPI", "v": 1, "validatorLine": "1", "validatorVersionPassed": "1.0.0"}
    put("fuzz_project_pins", "full", cbor2.dumps(pins, canonical=True))
    put("fuzz_project_pins", "no-locality", cbor2.dumps({k: v for k, v in pins.items() if not k.startswith("localitate")}))
    put("fuzz_project_pins", "short-guid", cbor2.dumps({"projectGuid": guid[:15], "v": 1}))
    put("fuzz_project_pins", "unknown-key-repeated", cbor2.dumps({"v": 1, "zz": [1, 2.5, None], "rulepackId": "x"}) )
    put("fuzz_compliance_anchor", "full", cbor2.dumps({"codZf": "L1a", "functiunePropusa": "locuinte", "siruta": "54975", "v": 1}))
    put("fuzz_compliance_anchor", "empty", cbor2.dumps({}))
    put("fuzz_compliance_anchor", "wrong-type", cbor2.dumps({"codZf": 7, "v": "1"}))
    square = [[0.0, 0.0], [100.0, 0.0], [100.0, 100.0], [0.0, 100.0], [0.0, 0.0]]
    hole = [[10.0, 10.0], [20.0, 10.0], [20.0, 20.0], [10.0, 10.0]]
    for name, geom in (("polygon", [2, [[square, hole]]]), ("point", [0, [[[[5.5, 6.5]]]]]),
                       ("line", [1, [[[[0.0, 0.0], [3.0, 4.0]]]]]), ("multipolygon", [5, [[square], [hole]]]),
                       ("point-empty", [0, []]), ("nan", [2, [[[[float("nan"), 0.0]] * 4]]])):
        put("fuzz_uat_anchor", name, cbor2.dumps({"fetchDate": "2024-05-01", "geom": geom, "provenance": "ANCPI",
                                                  "siruta": "54975", "v": 1}))
    row = {"attrs": json.dumps({"Cod_ZF": "L1a", "POT": 35, "CUT": 1.2, "Nota": "ă"}, separators=(",", ":")),
           "cod": "L1a", "cut": 1.2, "detailed": False, "featureUuid": guid, "pot": 35, "v": 1}
    put("fuzz_regulation_row", "local", cbor2.dumps(row))
    put("fuzz_regulation_row", "detailed-negative-pot", cbor2.dumps({**row, "detailed": True, "pot": 2**64 - 5}))
    put("fuzz_regulation_row", "attrs-not-json", cbor2.dumps({**row, "attrs": "{nu"}))
    put("fuzz_regulation_row", "short-uuid", cbor2.dumps({**row, "featureUuid": guid[:4]}))


def http_header_lines():
    put("fuzz_http_header_lines", "plain", b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n")
    put("fuzz_http_header_lines", "continue-then-redirect",
        b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 302 Found\r\nLocation:  https://a.invalid/x \t\r\n\r\n")
    put("fuzz_http_header_lines", "latin1-and-utf8", b"HTTP/2 401\r\nWWW-Authenticate: Bearer realm=\"r\xe9gion\"\r\n"
        b"X-Nume: \xc8\x98tefan\r\n\r\n")
    put("fuzz_http_header_lines", "no-colon-no-code", b"HTTP/1.1\r\nfolded line\r\n\tcontinued\r\nX:\r\n\r\n")


if __name__ == "__main__":
    import sys
    rulepack(sys.argv[1] if len(sys.argv) > 1 else
             os.path.join(os.path.dirname(ROOT), "..", "build", "src", "rules", "packs", "rulepacks"))
    json_command()
    userdata()
    checkpoint()
    gpkg_blob()
    pasted_points()
    image_size()
    settings()
    geojson()
    gpkg_import()
    dxf_import()
    host_memo()
    page_call()
    router()
    job_list()
    websocket()
    project_records()
    http_header_lines()
