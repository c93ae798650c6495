// The four GDL scripts of the network part. The host keeps and runs them; the add-on only writes
// them and hashes them into the version stamp, so any edit here makes placed parts rewrite
// themselves on the next placement.

#include "acbridge/network/StalpiTraseu.hpp"

namespace QV::StalpiTraseu {

namespace {

// Shared values for the 2D and 3D scripts: pole type and sizes, conductor points across a pole,
// route points, poles along the route with their angles, and the protection zone outline.
constexpr const char* kPrincipal = R"GDL(! Quorvia Retea: shared values
tip = INT(tipStalp)
sc = 1
IF tip < 1 OR tip > 4 THEN
	IF Un > 36 THEN
		tip = 4
	ELSE
		IF Un > 1 THEN
			tip = 3
		ELSE
			tip = 2
		ENDIF
	ENDIF
	IF Un >= 220 THEN sc = 1.6
	IF Un >= 400 THEN sc = 2.3
ENDIF

niv = MAX(1, MIN(3, INT(nNiv)))
circ = MAX(1, MIN(2, INT(nCirc)))
lc = lCons * sc
li = lungIzol * sc
dn = distNiv * sc
h = ZZYZX * sc - hVarf
rb = rBaza
rv = rVarf
IF tip = 2 THEN
	h = 8.5
	niv = 1
	rb = 0.1175
	rv = 0.075
ENDIF
IF tip = 3 THEN
	h = 10.3
	niv = 1
	rb = 0.2372
	rv = 0.16
	lc = 1.3
ENDIF
h = MAX(3, h)

! lattice body and consoles
bz = MAX(1.6, 0.075 * h)
tz = 0.55
DIM consL[3]
consL[1] = lc
consL[2] = 1.35 * lc
consL[3] = lc

! conductor points across the pole: x across the line, y along it, z up
DIM cx[], cy[], cz[]
nc = 0
IF tip = 1 OR tip = 4 THEN
	FOR k = 1 TO niv
		zk = h - 0.6 - (k - 1) * dn
		FOR c = 1 TO circ
			s = 1
			IF c = 2 THEN s = -1
			nc = nc + 1
			IF tip = 1 THEN
				cx[nc] = s * lc
				cy[nc] = li * COS(3)
				cz[nc] = zk - li * SIN(3)
			ELSE
				cx[nc] = s * consL[k]
				cy[nc] = 0
				cz[nc] = zk - li
			ENDIF
		NEXT c
	NEXT k
ENDIF
IF tip = 2 THEN
	nc = 2
	cx[1] = 0.22
	cy[1] = 0
	cz[1] = h - 0.4
	cx[2] = -0.22
	cy[2] = 0
	cz[2] = h - 0.4
ENDIF
IF tip = 3 THEN
	nc = 3
	cx[1] = -lc
	cy[1] = 0
	cz[1] = h - 0.05
	cx[2] = lc
	cy[2] = 0
	cz[2] = h - 0.05
	cx[3] = 0
	cy[3] = 0
	cz[3] = h + 0.35
ENDIF
wmax = 0
FOR c = 1 TO nc
	wmax = MAX(wmax, ABS(cx[c]))
NEXT c

! route points: the stored points, a new point on each dragged side and beyond the dragged end
nx = MAX(2, MIN(INT(nNod), VARDIM1(xn)))
DIM px[], py[]
np = 0
FOR j = 1 TO nx
	np = np + 1
	px[np] = xn[j]
	py[np] = yn[j]
	IF j < nx THEN
		IF ABS(xAdd[j]) > 0.0005 OR ABS(yAdd[j]) > 0.0005 THEN
			np = np + 1
			px[np] = (xn[j] + xn[j + 1]) / 2 + xAdd[j]
			py[np] = (yn[j] + yn[j + 1]) / 2 + yAdd[j]
		ENDIF
	ENDIF
NEXT j
ddx = xn[nx] - xn[nx - 1]
ddy = yn[nx] - yn[nx - 1]
dl = SQR(ddx * ddx + ddy * ddy)
IF dl < 0.000001 THEN
	ux = 1
	uy = 0
ELSE
	ux = ddx / dl
	uy = ddy / dl
ENDIF
extX = xn[nx] + 4 * ux
extY = yn[nx] + 4 * uy
IF ABS(xExt) > 0.0005 OR ABS(yExt) > 0.0005 THEN
	np = np + 1
	px[np] = extX + xExt
	py[np] = extY + yExt
ENDIF

! poles: on every route point, and evenly between them when a spacing is set
DIM sx[], sy[]
ns = 0
FOR j = 1 TO np
	ns = ns + 1
	sx[ns] = px[j]
	sy[ns] = py[j]
	IF j < np THEN
		IF pasStalpi > 0.5 THEN
			lat = SQR((px[j + 1] - px[j]) ^ 2 + (py[j + 1] - py[j]) ^ 2)
			ni = INT(lat / pasStalpi + 0.999) - 1
			FOR i = 1 TO ni
				IF ns < 300 THEN
					ns = ns + 1
					sx[ns] = px[j] + (px[j + 1] - px[j]) * i / (ni + 1)
					sy[ns] = py[j] + (py[j + 1] - py[j]) * i / (ni + 1)
				ENDIF
			NEXT i
		ENDIF
	ENDIF
NEXT j

! pole angles: the bisector of the directions to the neighbours, turned by -90
DIM ang[], dirS[]
FOR k = 1 TO ns
	vx = 0
	vy = 0
	IF k < ns THEN
		ddx = sx[k + 1] - sx[k]
		ddy = sy[k + 1] - sy[k]
		dl = SQR(ddx * ddx + ddy * ddy)
		IF dl > 0.000001 THEN
			vx = vx + ddx / dl
			vy = vy + ddy / dl
		ENDIF
	ENDIF
	IF k > 1 THEN
		ddx = sx[k] - sx[k - 1]
		ddy = sy[k] - sy[k - 1]
		dl = SQR(ddx * ddx + ddy * ddy)
		IF dl > 0.000001 THEN
			vx = vx + ddx / dl
			vy = vy + ddy / dl
		ENDIF
	ENDIF
	IF ABS(vx) < 0.000001 THEN
		IF vy >= 0 THEN
			a = 90
		ELSE
			a = -90
		ENDIF
	ELSE
		a = ATN(vy / vx)
		IF vx < 0 THEN a = a + 180
	ENDIF
	dirS[k] = a
	ang[k] = a - 90
NEXT k

! protection zone: half-width per span and the two outlines
dsig = 3
IF Un >= 220 THEN dsig = 4
IF Un >= 400 THEN dsig = 5
IF Un >= 750 THEN dsig = 8
izH = li
IF tip = 2 OR tip = 3 THEN izH = 0
DIM hw[], spX[], spY[], spL[]
hwMax = 0
FOR k = 1 TO ns - 1
	ddx = sx[k + 1] - sx[k]
	ddy = sy[k + 1] - sy[k]
	dl = SQR(ddx * ddx + ddy * ddy)
	spL[k] = dl
	IF dl > 0.000001 THEN
		spX[k] = ddx / dl
		spY[k] = ddy / dl
	ELSE
		spX[k] = 1
		spY[k] = 0
	ENDIF
	IF Un <= 1 THEN
		hw[k] = wmax + 1
	ELSE
		hw[k] = wmax + (izH + sagPct / 100 * dl) * SIN(alfaC) + dsig
	ENDIF
	hwMax = MAX(hwMax, hw[k])
NEXT k
DIM zlx[], zly[], zrx[], zry[]
IF ns >= 2 THEN
	FOR k = 1 TO ns
		FOR sd = 1 TO 2
			s = 1
			IF sd = 2 THEN s = -1
			IF k = 1 OR k = ns THEN
				q = k
				IF k = ns THEN q = ns - 1
				ox = sx[k] - spY[q] * s * hw[q]
				oy = sy[k] + spX[q] * s * hw[q]
			ELSE
				ax = sx[k] - spY[k - 1] * s * hw[k - 1]
				ay = sy[k] + spX[k - 1] * s * hw[k - 1]
				bx = sx[k] - spY[k] * s * hw[k]
				by = sy[k] + spX[k] * s * hw[k]
				ox = (ax + bx) / 2
				oy = (ay + by) / 2
				cr = spX[k - 1] * spY[k] - spY[k - 1] * spX[k]
				IF ABS(cr) >= 0.02 THEN
					t = ((bx - ax) * spY[k] - (by - ay) * spX[k]) / cr
					ix = ax + t * spX[k - 1]
					iy = ay + t * spY[k - 1]
					IF SQR((ix - sx[k]) ^ 2 + (iy - sy[k]) ^ 2) <= 3 * MAX(hw[k - 1], hw[k]) THEN
						ox = ix
						oy = iy
					ENDIF
				ENDIF
			ENDIF
			IF sd = 1 THEN
				zlx[k] = ox
				zly[k] = oy
			ELSE
				zrx[k] = ox
				zry[k] = oy
			ENDIF
		NEXT sd
	NEXT k
ENDIF
)GDL";

constexpr const char* kPlan = R"GDL(! Quorvia Retea: plan
DEFINE STYLE "qv_nr" "Arial", 2, 7, 0
DEFINE STYLE "qv_lit" "Arial", 2, 8, 0
mmHartie = GLOB_SCALE / 1000
dash = 2.5 * mmHartie
gap = 1.25 * mmHartie

! the route line, dashed by hand for a proposed network
PEN penLinie
FOR j = 1 TO np - 1
	ddx = px[j + 1] - px[j]
	ddy = py[j + 1] - py[j]
	dl = SQR(ddx * ddx + ddy * ddy)
	solid = 1
	IF intrerupta THEN
		IF dl >= 0.001 AND dl / (dash + gap) <= 2000 THEN solid = 0
	ENDIF
	IF solid THEN
		LINE2 px[j], py[j], px[j + 1], py[j + 1]
	ELSE
		t = 0
		WHILE t < dl DO
			t2 = MIN(t + dash, dl)
			LINE2 px[j] + ddx * t / dl, py[j] + ddy * t / dl, px[j] + ddx * t2 / dl, py[j] + ddy * t2 / dl
			t = t + dash + gap
		ENDWHILE
	ENDIF
NEXT j

! label letters along each span
lit = ""
IF literaCod = 1 THEN lit = "LEA"
IF literaCod = 2 THEN lit = "LES"
IF literaCod = 3 THEN lit = "G"
IF literaCod = 4 THEN lit = "T"
IF lit <> "" THEN
	SET STYLE "qv_lit"
	FOR j = 1 TO np - 1
		ddx = px[j + 1] - px[j]
		ddy = py[j + 1] - py[j]
		dl = SQR(ddx * ddx + ddy * ddy)
		IF dl > 0.000001 THEN
			IF ABS(ddx) < 0.000001 THEN
				IF ddy >= 0 THEN
					a = 90
				ELSE
					a = -90
				ENDIF
			ELSE
				a = ATN(ddy / ddx)
				IF ddx < 0 THEN a = a + 180
			ENDIF
			nl = MAX(1, INT(dl / (60 * mmHartie)))
			FOR i = 1 TO nl
				f = (i - 0.5) / nl
				ADD2 px[j] + ddx * f, py[j] + ddy * f
				ROT2 a
				TEXT2 0, 0.4 * gap, lit
				DEL 2
			NEXT i
		ENDIF
	NEXT j
ENDIF

! poles
IF arataStalpi THEN
	PEN penCont
	FOR k = 1 TO ns
		ADD2 sx[k], sy[k]
		ROT2 ang[k]
		IF tip = 4 THEN
			rs = bz
			RECT2 -bz, -bz, bz, bz
		ELSE
			rs = MAX(rb, simbMin * GLOB_SCALE / 2000)
			CIRCLE2 0, 0, rs
		ENDIF
		IF circ = 2 OR tip = 3 THEN
			LINE2 -wmax, 0, wmax, 0
		ELSE
			LINE2 0, 0, wmax, 0
		ENDIF
		HOTSPOT2 0, 0
		IF arataNr THEN
			SET STYLE "qv_nr"
			TEXT2 1.6 * rs, 1.6 * rs, "S" + STR(k, 1, 0)
		ENDIF
		DEL 2
	NEXT k
ENDIF

! protection zone with its width
IF arataZona AND ns >= 2 THEN
	PEN penZona
	LINE_TYPE ltZona
	FOR k = 1 TO ns - 1
		LINE2 zlx[k], zly[k], zlx[k + 1], zly[k + 1]
		LINE2 zrx[k], zry[k], zrx[k + 1], zry[k + 1]
	NEXT k
	LINE2 zlx[1], zly[1], zrx[1], zry[1]
	LINE2 zlx[ns], zly[ns], zrx[ns], zry[ns]
	IF arataZ THEN
		SET STYLE "qv_nr"
		FOR k = 1 TO ns - 1
			mx = (sx[k] + sx[k + 1]) / 2 - spY[k] * (hw[k] + 0.6)
			my = (sy[k] + sy[k + 1]) / 2 + spX[k] * (hw[k] + 0.6)
			TEXT2 mx, my, "Z " + STR(2 * hw[k], 1, 1) + " m"
		NEXT k
	ENDIF
	LINE_TYPE 1
ENDIF

! editable diamonds with stable identifiers: points, side middles, the point beyond the end
FOR j = 1 TO nx
	id = 1000 + 6 * (j - 1)
	HOTSPOT2 0, yn[j], id + 1, xn[j], 1 + 128
	HOTSPOT2 -1, yn[j], id + 2, xn[j], 3
	HOTSPOT2 xn[j], yn[j], id + 3, xn[j], 2
	HOTSPOT2 xn[j], 0, id + 4, yn[j], 1 + 128
	HOTSPOT2 xn[j], -1, id + 5, yn[j], 3
	HOTSPOT2 xn[j], yn[j], id + 6, yn[j], 2
NEXT j
FOR j = 1 TO nx - 1
	id = 2000 + 6 * (j - 1)
	mx = (xn[j] + xn[j + 1]) / 2
	my = (yn[j] + yn[j + 1]) / 2
	HOTSPOT2 mx, my + yAdd[j], id + 1, xAdd[j], 1 + 128
	HOTSPOT2 mx - 1, my + yAdd[j], id + 2, xAdd[j], 3
	HOTSPOT2 mx + xAdd[j], my + yAdd[j], id + 3, xAdd[j], 2
	HOTSPOT2 mx + xAdd[j], my, id + 4, yAdd[j], 1 + 128
	HOTSPOT2 mx + xAdd[j], my - 1, id + 5, yAdd[j], 3
	HOTSPOT2 mx + xAdd[j], my + yAdd[j], id + 6, yAdd[j], 2
NEXT j
HOTSPOT2 extX, extY + yExt, 3001, xExt, 1 + 128
HOTSPOT2 extX - 1, extY + yExt, 3002, xExt, 3
HOTSPOT2 extX + xExt, extY + yExt, 3003, xExt, 2
HOTSPOT2 extX + xExt, extY, 3004, yExt, 1 + 128
HOTSPOT2 extX + xExt, extY - 1, 3005, yExt, 3
HOTSPOT2 extX + xExt, extY + yExt, 3006, yExt, 2
)GDL";

constexpr const char* k3D = R"GDL(! Quorvia Retea: 3D
DEFINE MATERIAL "QV otel stalp" 2, 0.55, 0.57, 0.6
DEFINE MATERIAL "QV otel zincat" 2, 0.72, 0.74, 0.76
DEFINE MATERIAL "QV beton" 1, 0.7, 0.69, 0.66
DEFINE MATERIAL "QV izolator" 5, 0.45, 0.6, 0.5
DEFINE MATERIAL "QV fir" 2, 0.3, 0.3, 0.32
DEFINE MATERIAL "QV zona" 6, 1, 0.55, 0.2
IF NOT(arataStalpi) THEN END

FOR k = 1 TO ns
	ADD sx[k], sy[k], 0
	ROTZ ang[k]
	IF tip = 1 THEN
		MATERIAL "QV otel stalp"
		CYLIND 0.1, rb + 0.15
		CONE 1, rb * 1.5, rb, 90, 90
		ADDZ 1
		CONE h - 1, rb, rv, 90, 90
		DEL 1
		FOR i = 1 TO 2
			zr = h * i / 3
			ADDZ zr
			CYLIND 0.15, rb + (rv - rb) * zr / h + 0.03
			DEL 1
		NEXT i
		FOR n = 1 TO niv
			zk = h - 0.6 - (n - 1) * dn
			rk = rb + (rv - rb) * zk / h
			ADDZ zk - 0.15
			CYLIND 0.3, rk + 0.04
			DEL 1
			FOR c = 1 TO circ
				s = 1
				IF c = 2 THEN s = -1
				bx1 = 0
				by1 = 0
				bz1 = zk
				bx2 = s * lc
				by2 = 0
				bz2 = zk
				br = 0.07
				br2 = 0.04
				GOSUB "con"
				bx1 = s * rk
				bz1 = zk - 1
				bx2 = s * lc * 0.6
				bz2 = zk
				br = 0.03
				GOSUB "bara"
				FOR dd = 1 TO 2
					sg = 1
					IF dd = 2 THEN sg = -1
					bx1 = s * lc
					by1 = 0
					bz1 = zk
					bx2 = s * lc
					by2 = sg * li * COS(3)
					bz2 = zk - li * SIN(3)
					GOSUB "izolator"
				NEXT dd
			NEXT c
		NEXT n
		ADDZ h
		CONE hVarf, rv, 0.02, 90, 90
		DEL 1
		bx1 = -0.5
		by1 = 0
		bz1 = h + 0.35
		bx2 = 0.5
		by2 = 0
		bz2 = h + 0.35
		br = 0.03
		GOSUB "bara"
	ENDIF
	IF tip = 2 OR tip = 3 THEN
		MATERIAL "QV beton"
		CONE h, rb, rv, 90, 90
		MATERIAL "QV otel zincat"
		IF tip = 2 THEN
			bx1 = -0.3
			by1 = 0
			bz1 = h - 0.4
			bx2 = 0.3
			by2 = 0
			bz2 = h - 0.4
			br = 0.025
			GOSUB "bara"
		ELSE
			bx1 = -lc - 0.1
			by1 = 0
			bz1 = h - 0.35
			bx2 = lc + 0.1
			by2 = 0
			bz2 = h - 0.35
			br = 0.04
			GOSUB "bara"
			FOR c = 1 TO 2
				s = 1
				IF c = 2 THEN s = -1
				bx1 = 0
				by1 = 0
				bz1 = h - 1.2
				bx2 = s * lc * 0.6
				by2 = 0
				bz2 = h - 0.35
				br = 0.02
				GOSUB "bara"
			NEXT c
			FOR c = 1 TO nc
				bx1 = cx[c]
				by1 = 0
				bz1 = cz[c] - 0.3
				IF c = 3 THEN bz1 = h
				bx2 = cx[c]
				by2 = 0
				bz2 = cz[c]
				GOSUB "izolator"
			NEXT c
		ENDIF
	ENDIF
	IF tip = 4 THEN
		MATERIAL "QV otel zincat"
		nsec = MAX(5, INT(h / 4))
		FOR i = 1 TO nsec
			z0 = h * (i - 1) / nsec
			z1 = h * i / nsec
			w0 = bz + (tz - bz) * z0 / h
			w1 = bz + (tz - bz) * z1 / h
			br = 0.04
			FOR q = 1 TO 4
				qx = 1
				qy = 1
				IF q = 2 OR q = 3 THEN qx = -1
				IF q >= 3 THEN qy = -1
				bx1 = qx * w0
				by1 = qy * w0
				bz1 = z0
				bx2 = qx * w1
				by2 = qy * w1
				bz2 = z1
				GOSUB "bara"
			NEXT q
			br = 0.02
			FOR q = 1 TO 4
				IF q = 1 THEN
					ax = w1
					ay = w1
					cxx = -w1
					cyy = w1
				ENDIF
				IF q = 2 THEN
					ax = -w1
					ay = w1
					cxx = -w1
					cyy = -w1
				ENDIF
				IF q = 3 THEN
					ax = -w1
					ay = -w1
					cxx = w1
					cyy = -w1
				ENDIF
				IF q = 4 THEN
					ax = w1
					ay = -w1
					cxx = w1
					cyy = w1
				ENDIF
				bx1 = ax
				by1 = ay
				bz1 = z1
				bx2 = cxx
				by2 = cyy
				bz2 = z1
				GOSUB "bara"
				bx1 = ax * w0 / w1
				by1 = ay * w0 / w1
				bz1 = z0
				GOSUB "bara"
			NEXT q
		NEXT i
		FOR n = 1 TO niv
			zk = h - 0.6 - (n - 1) * dn
			wk = bz + (tz - bz) * zk / h
			FOR c = 1 TO circ
				s = 1
				IF c = 2 THEN s = -1
				br = 0.035
				bx2 = s * consL[n]
				by2 = 0
				bz2 = zk
				bx1 = s * wk
				by1 = -wk
				bz1 = zk
				GOSUB "bara"
				by1 = wk
				GOSUB "bara"
				by1 = 0
				bz1 = zk + 1.5
				GOSUB "bara"
				bx1 = s * consL[n]
				by1 = 0
				bz1 = zk
				bx2 = s * consL[n]
				by2 = 0
				bz2 = zk - li
				GOSUB "izolator"
			NEXT c
		NEXT n
		ADDZ h
		CONE hVarf, 0.06, 0.01, 90, 90
		DEL 1
	ENDIF
	DEL 2
NEXT k

! conductors sagging along a parabola, and the earth wire of tubular and lattice lines
IF arataFire AND ns >= 2 THEN
	MATERIAL "QV fir"
	rf = rFir
	IF tip = 2 THEN rf = 2 * rFir
	nsp = MAX(1, INT(nsFir))
	FOR k = 1 TO ns - 1
		sag = sagPct / 100 * spL[k]
		a1 = ang[k]
		a2 = ang[k + 1]
		nw = nc
		IF tip = 1 OR tip = 4 THEN nw = nc + 1
		FOR c = 1 TO nw
			IF c <= nc THEN
				qx1 = cx[c]
				qy1 = cy[c]
				qz1 = cz[c]
				fs = sag
				br = rf
			ELSE
				qx1 = 0
				qy1 = 0
				qz1 = h + 1
				fs = 0.8 * sag
				br = 0.7 * rFir
			ENDIF
			gx1 = sx[k] + qx1 * COS(a1) - qy1 * SIN(a1)
			gy1 = sy[k] + qx1 * SIN(a1) + qy1 * COS(a1)
			gx2 = sx[k + 1] + qx1 * COS(a2) + qy1 * SIN(a2)
			gy2 = sy[k + 1] + qx1 * SIN(a2) - qy1 * COS(a2)
			FOR i = 1 TO nsp
				t0 = (i - 1) / nsp
				t1 = i / nsp
				bx1 = gx1 + (gx2 - gx1) * t0
				by1 = gy1 + (gy2 - gy1) * t0
				bz1 = qz1 - 4 * fs * t0 * (1 - t0)
				bx2 = gx1 + (gx2 - gx1) * t1
				by2 = gy1 + (gy2 - gy1) * t1
				bz2 = qz1 - 4 * fs * t1 * (1 - t1)
				GOSUB "bara"
			NEXT i
		NEXT c
	NEXT k
ENDIF

! the protection zone as a thin slab
IF arataZona AND ns >= 2 THEN
	MATERIAL "QV zona"
	FOR k = 1 TO ns
		PUT zlx[k], zly[k], 15
	NEXT k
	FOR k = ns TO 1 STEP -1
		PUT zrx[k], zry[k], 15
	NEXT k
	PRISM_ NSP / 3, 0.02, GET(NSP)
ENDIF
END

! a cylinder of radius br from (bx1, by1, bz1) to (bx2, by2, bz2)
"bara":
	br2 = br
"con":
	ddx = bx2 - bx1
	ddy = by2 - by1
	ddz = bz2 - bz1
	bl = SQR(ddx * ddx + ddy * ddy + ddz * ddz)
	IF bl > 0.0001 THEN
		IF ABS(ddx) < 0.000001 THEN
			IF ddy >= 0 THEN
				az = 90
			ELSE
				az = -90
			ENDIF
		ELSE
			az = ATN(ddy / ddx)
			IF ddx < 0 THEN az = az + 180
		ENDIF
		IF SQR(ddx * ddx + ddy * ddy) < 0.000001 THEN az = 0
		ADD bx1, by1, bz1
		ROTZ az
		ROTY ACS(MAX(-1, MIN(1, ddz / bl)))
		CONE bl, br, br2, 90, 90
		DEL 3
	ENDIF
RETURN

! an insulator from (bx1, by1, bz1) to (bx2, by2, bz2): discs on a core, or a plain cylinder
"izolator":
	IF arataIzol THEN
		MATERIAL "QV izolator"
		IF detaliu THEN
			br = 0.02
			GOSUB "bara"
			il = SQR((bx2 - bx1) ^ 2 + (by2 - by1) ^ 2 + (bz2 - bz1) ^ 2)
			nd = INT(il / 0.11)
			FOR d = 1 TO nd
				f = (d - 0.5) * 0.11 / il
				ex1 = bx1
				ey1 = by1
				ez1 = bz1
				ex2 = bx2
				ey2 = by2
				ez2 = bz2
				bx1 = ex1 + (ex2 - ex1) * f
				by1 = ey1 + (ey2 - ey1) * f
				bz1 = ez1 + (ez2 - ez1) * f
				bx2 = ex1 + (ex2 - ex1) * (f + 0.015 / il)
				by2 = ey1 + (ey2 - ey1) * (f + 0.015 / il)
				bz2 = ez1 + (ez2 - ez1) * (f + 0.015 / il)
				br = 0.09
				GOSUB "bara"
				bx1 = ex1
				by1 = ey1
				bz1 = ez1
				bx2 = ex2
				by2 = ey2
				bz2 = ez2
			NEXT d
		ELSE
			br = 0.06
			GOSUB "bara"
		ENDIF
		MATERIAL "QV otel zincat"
	ENDIF
RETURN
)GDL";

constexpr const char* kParametri = R"GDL(! Quorvia Retea: parameters
VALUES{2} "tipStalp" 0, "Automat, dupa tensiune", 1, "Tubular cu console", 2, "Beton, joasa tensiune (SC 10001)", 3, "Beton, medie tensiune (SC 15014)", 4, "Zabrelit, inalta tensiune (orientativ)"
VALUES "Un" 0.4, 6, 10, 20, 35, 110, 220, 400, 750
VALUES "nNiv" 1, 2, 3
VALUES "nCirc" 1, 2
VALUES "ZZYZX" RANGE [8, 60]
VALUES "distNiv" RANGE [1.5, 8]
VALUES "lCons" RANGE [0.5, 8]
VALUES "lungIzol" RANGE [0.3, 4]
VALUES "nNod" RANGE [2, 30]
VALUES "literaCod" RANGE [0, 4]
VALUES "sagPct" RANGE [0, 10]
VALUES "nsFir" RANGE [4, 40]
VALUES "alfaC" RANGE [0, 90]

! a diamond dragged on a side or beyond the end becomes a route point once the drag is over
mod = GLOB_MODPAR_NAME
IF mod <> "xn" AND mod <> "yn" AND mod <> "xAdd" AND mod <> "yAdd" AND mod <> "xExt" AND mod <> "yExt" THEN
	nv = VARDIM1(xn)
	n = MAX(2, MIN(INT(nNod), nv))
	schimbat = 0
	DIM qx[], qy[]
	k = 0
	FOR j = 1 TO n
		k = k + 1
		qx[k] = xn[j]
		qy[k] = yn[j]
		IF j < n THEN
			IF ABS(xAdd[j]) > 0.0005 OR ABS(yAdd[j]) > 0.0005 THEN
				k = k + 1
				qx[k] = (xn[j] + xn[j + 1]) / 2 + xAdd[j]
				qy[k] = (yn[j] + yn[j + 1]) / 2 + yAdd[j]
				schimbat = 1
			ENDIF
		ENDIF
	NEXT j
	IF ABS(xExt) > 0.0005 OR ABS(yExt) > 0.0005 THEN
		ddx = xn[n] - xn[n - 1]
		ddy = yn[n] - yn[n - 1]
		dl = SQR(ddx * ddx + ddy * ddy)
		ux = 1
		uy = 0
		IF dl >= 0.000001 THEN
			ux = ddx / dl
			uy = ddy / dl
		ENDIF
		k = k + 1
		qx[k] = xn[n] + 4 * ux + xExt
		qy[k] = yn[n] + 4 * uy + yExt
		schimbat = 1
	ENDIF
	DIM rx[], ry[]
	m = 0
	FOR j = 1 TO k
		pastreaza = 1
		IF m > 0 THEN
			IF ABS(qx[j] - rx[m]) <= 0.05 AND ABS(qy[j] - ry[m]) <= 0.05 THEN pastreaza = 0
		ENDIF
		IF pastreaza THEN
			m = m + 1
			rx[m] = qx[j]
			ry[m] = qy[j]
		ELSE
			schimbat = 1
		ENDIF
	NEXT j
	IF schimbat AND m >= 2 AND m <= nv THEN
		FOR j = 1 TO nv
			IF j <= m THEN
				xn[j] = rx[j]
				yn[j] = ry[j]
			ELSE
				xn[j] = 0
				yn[j] = 0
			ENDIF
		NEXT j
		FOR j = 1 TO VARDIM1(xAdd)
			xAdd[j] = 0
		NEXT j
		FOR j = 1 TO VARDIM1(yAdd)
			yAdd[j] = 0
		NEXT j
		PARAMETERS nNod = m, xn = xn, yn = yn, xAdd = xAdd, yAdd = yAdd, xExt = 0, yExt = 0
	ENDIF
ENDIF
)GDL";

}  // namespace

const std::string& ScriptPrincipal() {
    static const std::string text(kPrincipal);
    return text;
}

const std::string& ScriptPlan() {
    static const std::string text(kPlan);
    return text;
}

const std::string& Script3D() {
    static const std::string text(k3D);
    return text;
}

const std::string& ScriptParametri() {
    static const std::string text(kParametri);
    return text;
}

}  // namespace QV::StalpiTraseu
