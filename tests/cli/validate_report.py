#!/usr/bin/python3
"""Checks ombrel-cli JSON reports against the report schema: validate_report.py SCHEMA REPORT...
Prints each report that fails with the reasons and exits 1; exits 0 when every report fits."""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    failed = False
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            report = json.load(f)
        for error in validator.iter_errors(report):
            failed = True
            print(f"{path}: {'/'.join(str(p) for p in error.absolute_path)}: {error.message}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
