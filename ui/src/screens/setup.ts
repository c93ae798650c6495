import { t } from "../texts";
import { cheama, COD_INDISPONIBIL } from "../client";
import { el, panouEroare, lista, daNu, saunestiut } from "../dom";

// ---- Setup: the project's state and the rule pack it is pinned to ---------------------------
export function vedereConfigurare() {
  var parti: Node[] = [el("h2", { text: t("configurare") })];
  var info = cheama("getProjectInfo", {});
  var pinned = info.ok && info.data && info.data.hasRulepack ? info.data.rulepackId : "";
  if (!info.ok) parti.push(panouEroare(info));
  else parti.push(lista([[t("configurat"), daNu(info.data.configured)], [t("uat"), saunestiut(info.data.uat)], [t("siruta"), saunestiut(info.data.siruta)],
    [t("pachet"), pinned || t("niciunul")]]));
  parti.push(el("h2", { text: t("pacheteInstalate") }));
  var pachete = cheama("listRulepacks", {});
  if (!pachete.ok) return parti.concat([panouEroare(pachete)]);
  var ales = pinned;
  var corp = el("tbody");
  ((pachete.data && pachete.data.rulepacks) || []).forEach(function (p: any) {
    var radio = el("input", { type: "radio", name: "qv-pachet-ales", value: p.rulepackId, onchange: function () { ales = p.rulepackId; } });
    radio.checked = p.rulepackId === pinned;
    var semne = [p.rulepackId === pinned ? t("fixat") : "", p.implicit ? t("implicit") : ""].filter(Boolean).join(", ");
    corp.appendChild(el("tr", { "data-pachet": p.rulepackId }, [el("td", {}, [radio]), el("td", { text: p.rulepackId + (semne ? " (" + semne + ")" : "") }),
      el("td", { text: saunestiut(p.planType) }), el("td", { text: saunestiut(p.templateVersion) })]));
  });
  var rezultat = el("div", { id: "qv-configurare-rezultat" });
  parti.push(el("table", { id: "qv-pachete" }, [el("thead", {}, [el("tr", {}, [el("th"), el("th", { text: t("pachetRulat") }),
    el("th", { text: t("tipPlan") }), el("th", { text: t("sablon") })])]), corp]));
  // Pinning another pack comes with the project set-up route; a build that only holds its place
  // answers that it is not there, and the screen then says so plainly.
  var nuSePoate = el("p", { class: "slab", id: "qv-fixare-indisponibila", role: "note", text: t("fixareIndisponibila") });
  var fixeaza = el("button", { class: "principal", id: "qv-fixeaza", text: t("fixeaza"), onclick: function () {
    rezultat.textContent = "";
    if (!ales) return;
    const r = cheama("configureProject", { rulepackId: ales });
    if (!r.ok && (r.error.code === COD_INDISPONIBIL || r.error.code === "E_UNAVAILABLE")) {
      fixeaza.disabled = true;
      rezultat.appendChild(nuSePoate);
      return;
    }
    rezultat.appendChild(r.ok ? el("p", { class: "verde", text: t("fixatAcum") }) : panouEroare(r));
  } });
  parti.push(el("div", { class: "actiuni" }, [fixeaza]), rezultat);
  return parti;
}

