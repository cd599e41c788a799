#!/usr/bin/env python3
"""Writes a small SQLite database of a shop (customers, products, orders and
their items, linked by foreign keys) to the path given, for trying Vorn out.
An existing file is left alone."""
import os
import sqlite3
import sys

SCHEMA = """
PRAGMA foreign_keys = ON;
CREATE TABLE customers (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    email TEXT UNIQUE,
    city TEXT,
    created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE products (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    price REAL NOT NULL CHECK (price >= 0),
    in_stock INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE orders (
    id INTEGER PRIMARY KEY,
    customer_id INTEGER NOT NULL REFERENCES customers(id),
    ordered_at TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'new'
);
CREATE TABLE order_items (
    order_id INTEGER NOT NULL REFERENCES orders(id) ON DELETE CASCADE,
    product_id INTEGER NOT NULL REFERENCES products(id),
    quantity INTEGER NOT NULL CHECK (quantity > 0),
    unit_price REAL NOT NULL,
    PRIMARY KEY (order_id, product_id)
);
CREATE INDEX orders_by_customer ON orders(customer_id);
"""

CUSTOMERS = [
    (1, "Ada Lovelace", "ada@example.com", "London"),
    (2, "Grace Hopper", "grace@example.com", "New York"),
    (3, "Alan Turing", "alan@example.com", "Manchester"),
    (4, "Edsger Dijkstra", None, "Eindhoven"),
    (5, "Barbara Liskov", "barbara@example.com", None),
]
PRODUCTS = [
    (1, "Keyboard", 49.90, 12),
    (2, "Mouse", 19.50, 40),
    (3, "Monitor 27\"", 289.00, 3),
    (4, "USB cable", 4.99, 250),
    (5, "Desk lamp", 34.00, 0),
]
ORDERS = [
    (1, 1, "2024-03-01 09:15:00", "shipped"),
    (2, 2, "2024-03-02 14:40:00", "shipped"),
    (3, 1, "2024-03-05 11:05:00", "new"),
    (4, 3, "2024-03-06 16:20:00", "cancelled"),
    (5, 5, "2024-03-07 08:00:00", "new"),
]
ORDER_ITEMS = [
    (1, 1, 1, 49.90), (1, 4, 3, 4.99),
    (2, 3, 1, 289.00), (2, 2, 2, 19.50),
    (3, 5, 1, 34.00),
    (4, 2, 1, 19.50),
    (5, 1, 2, 49.90), (5, 2, 2, 19.50), (5, 4, 5, 4.99),
]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-demo-db.py PATH")
    path = sys.argv[1]
    if os.path.exists(path):
        return
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    partial = path + ".partial"
    if os.path.exists(partial):
        os.remove(partial)
    with sqlite3.connect(partial) as db:
        db.executescript(SCHEMA)
        db.executemany("INSERT INTO customers (id, name, email, city) VALUES (?, ?, ?, ?)", CUSTOMERS)
        db.executemany("INSERT INTO products VALUES (?, ?, ?, ?)", PRODUCTS)
        db.executemany("INSERT INTO orders VALUES (?, ?, ?, ?)", ORDERS)
        db.executemany("INSERT INTO order_items VALUES (?, ?, ?, ?)", ORDER_ITEMS)
    db.close()
    os.replace(partial, path)


if __name__ == "__main__":
    main()
