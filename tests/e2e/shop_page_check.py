#!/usr/bin/env python3
"""Checks the shop's site as the browser built it (the PAGE.html.dom files beside each page)
against the JSON reports it was made from: a row for every radio (each run without a label one of
its own), every plot's points the reports' readings, no plot for a band without a reading and no
axis labelled outside its data, every link to a file that exists, and no label turned into
markup."""
import json
import os
import sys
from html.parser import HTMLParser
from urllib.parse import unquote

ALLOWED = {"html", "head", "meta", "title", "style", "script", "body", "h1", "h2", "h3", "p", "a",
           "table", "thead", "tbody", "tr", "th", "td", "section", "svg", "rect", "line", "circle",
           "polyline", "text"}
VOID = {"meta", "br", "img", "link", "input", "hr"}


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children, self.parts = tag, dict(attrs), parent, [], []

    def text(self):
        return "".join(p if isinstance(p, str) else p.text() for p in self.parts)

    def all(self, tag=None, cls=None):
        for child in self.children:
            if (tag is None or child.tag == tag) and (
                    cls is None or cls in child.attrs.get("class", "").split()):
                yield child
            yield from child.all(tag, cls)


class Tree(HTMLParser):
    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.root = self.at = Node("#document", [], None)
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        node = Node(tag, attrs, self.at)
        self.at.children.append(node)
        self.at.parts.append(node)
        if tag not in VOID:
            self.at = node

    def handle_startendtag(self, tag, attrs):
        node = Node(tag, attrs, self.at)
        self.at.children.append(node)
        self.at.parts.append(node)

    def handle_endtag(self, tag):
        node = self.at
        while node is not None and node.tag != tag:
            node = node.parent
        if node is not None and node.parent is not None:
            self.at = node.parent

    def handle_data(self, data):
        self.at.parts.append(data)


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def reports_of(folder):
    """label -> the services of that radio, oldest first, as the JSON reports say."""
    radios = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        try:
            report = json.load(open(os.path.join(folder, name), encoding="utf-8"))
            assert report["format"] == "rv2150qz alignment report"
        except (ValueError, KeyError, AssertionError):
            continue
        report["file"] = name
        radios.setdefault(report["radio"] or "(no label) " + name, []).append(report)
    for services in radios.values():
        services.sort(key=lambda r: r["started"])
    return radios


def reading(row, version_one, as_left):
    key = ("after" if as_left else "before") if version_one else ("asLeft" if as_left else "asFound")
    if key not in row and not version_one:
        key = "after" if as_left else "before"
    return row[key]["mean"] if row.get(key) else None


def expected_points(services, as_left):
    """'NAME BAND' -> [(date, value)] over the services, oldest first, for each band with a
    reading."""
    points = {}
    for report in services:
        when = report["started"].replace("T", " ")[:16]
        for row in report["rows"]:
            value = reading(row, report["version"] == 1, as_left)
            series = points.setdefault(row["name"] + " " + row["band"], [])
            if value is not None:
                series.append((when, value))
    return points


def plotted_bands(services):
    """The bands with a reading or a target: those that have a plot."""
    bands = set()
    for report in services:
        for row in report["rows"]:
            one = report["version"] == 1
            if any(reading(row, one, left) is not None for left in (False, True)) or row.get("target"):
                bands.add(row["name"] + " " + row["band"])
    return bands


def data_of(services, title):
    values = []
    for report in services:
        for row in report["rows"]:
            if row["name"] + " " + row["band"] != title:
                continue
            one = report["version"] == 1
            values += [v for v in (reading(row, one, False), reading(row, one, True)) if v is not None]
            if row.get("target"):
                t = row["target"]
                values += [t["value"] - t["tolerance"], t["value"] + t["tolerance"]]
    return values


def check_axes(page, plot, title, services):
    """The value axis is labelled at its ends, each within the band's data and a little room."""
    values = data_of(services, title)
    labels = []
    for text in plot.all("text"):
        if text.attrs.get("text-anchor") == "end" and float(text.attrs["x"]) < 48:
            try:
                labels.append(float(text.text()))
            except ValueError:
                check(False, f"{page}: {title}: the axis label {text.text()!r} is no number")
    check(len(labels) == 2, f"{page}: {title}: {len(labels)} axis labels")
    if not values or len(labels) != 2:
        return
    low, high = min(values), max(values)
    room = max((high - low) * 0.1, 1e-3) + 0.01
    for label in labels:
        check(low - room - 1e-6 <= label <= high + room + 1e-6,
              f"{page}: {title}: the axis label {label} is outside its data {low}..{high}")


def check_markup(tree, page, scripts):
    for node in tree.root.all():
        check(node.tag in ALLOWED, f"{page}: an element <{node.tag}> that no page writes")
        for attribute in node.attrs:
            check(not attribute.startswith("on"), f"{page}: an attribute {attribute}")
        check("src" not in node.attrs, f"{page}: something fetched: {node.attrs}")
    check(len(list(tree.root.all("script"))) == scripts, f"{page}: not {scripts} script(s)")


def check_links(tree, page):
    """Every link leads to a file that exists; returns the files linked."""
    targets = set()
    for link in tree.root.all("a"):
        href = link.attrs.get("href", "")
        check(href and ":" not in href.split("/")[0], f"{page}: a link out of the folders: {href}")
        target = os.path.normpath(os.path.join(os.path.dirname(page), unquote(href)))
        check(os.path.isfile(target), f"{page}: the link {href} leads to no file")
        targets.add(target)
    return targets


def check_radio_page(page, label, services, reports):
    tree = Tree(open(page + ".dom", encoding="utf-8").read())
    check_markup(tree, page, 0)
    linked = check_links(tree, page)
    for report in services:
        own = os.path.join(reports, report["file"][:-len(".json")] + ".html")
        check(not os.path.isfile(own) or os.path.normpath(own) in linked,
              f"{page}: the report {report['file']}'s own page is not linked")
    heading = next(tree.root.all("h1")).text()
    check(heading == "RV2150QZ " + label, f"{page}: the heading is {heading!r}")
    service_dates = [row.children[0].text() for row in tree.root.all("tr", "service")]
    for report in services:
        when = report["started"].replace("T", " ")
        check(when in service_dates, f"{page}: the service of {when} is missing")
    found = expected_points(services, False)
    left = expected_points(services, True)
    plots = list(tree.root.all("section", "band"))
    bands = plotted_bands(services)
    check(len(plots) == len(bands), f"{page}: {len(plots)} plots for {len(bands)} bands with readings")
    for plot in plots:
        title = next(plot.all("h3")).text().rsplit(" (", 1)[0]
        check(title in bands, f"{page}: a plot of {title}, which has no reading")
        check_axes(page, plot, title, services)
        for cls, expected in (("found", found), ("left", left)):
            drawn = [(c.attrs["data-date"], float(c.attrs["data-value"]))
                     for c in plot.all("circle", cls)]
            check(drawn == expected.get(title),
                  f"{page}: {title} {cls}: drawn {drawn}, the reports say {expected.get(title)}")


def main():
    reports, site = sys.argv[1], sys.argv[2]
    radios = reports_of(reports)
    check(len(radios) == 5, f"the fixture has {len(radios)} radios, not 5")
    index = os.path.join(site, "index.html")
    tree = Tree(open(index + ".dom", encoding="utf-8").read())
    check_markup(tree, index, 1)
    check_links(tree, index)
    rows = {}
    unlabelled = []
    for row in tree.root.all("tr", "radio"):
        link = next(row.all("a"))
        page = os.path.join(site, unquote(link.attrs["href"]))
        if link.text() == "(no label)":
            unlabelled.append(page)
        else:
            rows[link.text()] = page
    labelled = sorted(label for label in radios if not label.startswith("(no label) "))
    check(sorted(rows) == labelled, f"the index rows {sorted(rows)} != {labelled}")
    for label, services in radios.items():
        if label in rows:
            check_radio_page(rows[label], label, services, reports)
    # Each run without a label is a radio of its own, with one service on its own page.
    alone = sorted((label, services) for label, services in radios.items() if label not in labelled)
    check(len(unlabelled) == len(alone) == len(set(unlabelled)),
          f"{len(unlabelled)} index rows of no label for {len(alone)} runs without one")
    for page, (label, services) in zip(sorted(unlabelled), alone):
        check_radio_page(page, "(no label)", services, reports)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
