#include "addon/PaginaRezerva.hpp"

namespace QV::AcBridge::detail {

namespace {

// Everything is inline (styles and the drawn icon): the page is loaded as text, so it has no
// folder to fetch anything from.
constexpr const char* kPagina = R"QVHTML(<!DOCTYPE html>
<html lang="ro">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Quorvia</title>
<style>
  html, body { margin: 0; padding: 0; background: #ffffff; }
  body { font-family: "Segoe UI", sans-serif; font-size: 13px; color: #1d2433; line-height: 1.45; }
  header { display: flex; align-items: center; gap: 10px; padding: 14px 16px 12px; border-bottom: 2px solid #1a3c8f; }
  header svg { flex: none; }
  h1 { margin: 0; font-size: 18px; color: #1a3c8f; }
  .subtitlu { margin: 2px 0 0; color: #4a5568; }
  main { padding: 12px 16px; }
  h2 { margin: 0 0 8px; font-size: 13px; text-transform: uppercase; letter-spacing: 0.04em; color: #1a3c8f; }
  ol { list-style: none; margin: 0; padding: 0; }
  li { display: flex; gap: 10px; margin: 0 0 10px; }
  .nr { flex: none; width: 22px; height: 22px; border-radius: 11px; background: #1a3c8f; color: #ffffff;
        font-weight: 600; text-align: center; line-height: 22px; }
  .pas { margin: 0; font-weight: 600; color: #1a3c8f; }
  .text { margin: 2px 0 0; }
  footer { display: flex; align-items: center; gap: 6px; padding: 10px 16px 14px; border-top: 1px solid #d9dee8; color: #4a5568; }
  .insigna { display: inline-flex; align-items: center; gap: 4px; padding: 2px 8px; border-radius: 10px;
             background: #1f7a4d; color: #ffffff; font-weight: 600; }
</style>
</head>
<body>
<header>
  <svg width="40" height="40" viewBox="0 0 40 40" aria-hidden="true">
    <g stroke="#1a3c8f" stroke-width="1" opacity="0.35">
      <line x1="4" y1="26" x2="36" y2="26"/><line x1="4" y1="31" x2="36" y2="31"/><line x1="4" y1="36" x2="36" y2="36"/>
      <line x1="8" y1="22" x2="8" y2="38"/><line x1="16" y1="22" x2="16" y2="38"/>
      <line x1="24" y1="22" x2="24" y2="38"/><line x1="32" y1="22" x2="32" y2="38"/>
    </g>
    <path d="M20 3c-5.5 0-10 4.3-10 9.7C10 20 20 31 20 31s10-11 10-18.3C30 7.3 25.5 3 20 3z" fill="#1a3c8f"/>
    <circle cx="20" cy="12.5" r="3.8" fill="#ffffff"/>
  </svg>
  <div>
    <h1>Quorvia</h1>
    <p class="subtitlu">Documentații de urbanism în Archicad · PUG / PUZ / PUD</p>
  </div>
</header>
<main>
  <h2>Fluxul de lucru</h2>
  <ol>
    <li><span class="nr">1</span><div><p class="pas">Pornește un plan</p><p class="text">Alegi tipul (PUG / PUZ / PUD) și UAT-ul. Quorvia pregătește singur straturile, atributele și stilurile.</p></div></li>
    <li><span class="nr">2</span><div><p class="pas">Desenezi zonele</p><p class="text">Cu uneltele obișnuite din Archicad. Fiecare suprafață devine o zonă funcțională, cu cod și atribute.</p></div></li>
    <li><span class="nr">3</span><div><p class="pas">Completezi regulamentul</p><p class="text">POT, CUT, înălțimi — în editorul ghidat. Fără SQL, fără cunoștințe GIS.</p></div></li>
    <li><span class="nr">4</span><div><p class="pas">Verifici continuu</p><p class="text">Quorvia validează după regulile oficiale MDLPA și îți arată erorile direct pe plan, ca într-un IDE.</p></div></li>
    <li><span class="nr">5</span><div><p class="pas">Exporți GeoPackage</p><p class="text">Un fișier 100% conform Ordinului 904/2023, gata de depus — cu raport de validare.</p></div></li>
  </ol>
</main>
<footer>
  <span class="insigna"><svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true"><path d="M2 6.5l2.5 2.5L10 3.5" fill="none" stroke="#ffffff" stroke-width="2"/></svg>Add-on încărcat</span>
  <span>· panoul de lucru sosește în versiunea următoare (M1)</span>
</footer>
</body>
</html>
)QVHTML";

}  // namespace

const std::string& PaginaRezerva() {
    static const std::string pagina = kPagina;
    return pagina;
}

}  // namespace QV::AcBridge::detail
